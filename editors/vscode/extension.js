'use strict';
// Starts the VARNO language server, `varno lsp` over standard input and output,
// for VARNO documents, and starts it afresh when its path changes or on request.
const vscode = require('vscode');
const { LanguageClient } = require('vscode-languageclient/node');

let client;

function serverCommand() {
  return vscode.workspace.getConfiguration('varno').get('server.path') || 'varno';
}

async function start() {
  const command = serverCommand();
  // No transport is named: the client then talks over stdio without adding
  // a --stdio argument that `varno lsp` does not take.
  const serverOptions = { command, args: ['lsp'] };
  const clientOptions = {
    documentSelector: [
      { scheme: 'file', language: 'varno' },
      { scheme: 'untitled', language: 'varno' },
    ],
  };
  client = new LanguageClient('varno', 'VARNO Language Server', serverOptions, clientOptions);
  try {
    await client.start();
  } catch (error) {
    client = undefined;
    vscode.window.showErrorMessage(
      `Cannot start the VARNO language server "${command} lsp": ${error.message}. ` +
        'Set varno.server.path to the varno executable.');
  }
}

async function stop() {
  const running = client;
  client = undefined;
  if (running) await running.stop();
}

async function restart() {
  await stop();
  await start();
}

function activate(context) {
  context.subscriptions.push(
    vscode.commands.registerCommand('varno.restartServer', restart),
    vscode.workspace.onDidChangeConfiguration((event) => {
      if (event.affectsConfiguration('varno.server.path')) restart();
    }));
  return start();
}

function deactivate() {
  return stop();
}

module.exports = { activate, deactivate };
