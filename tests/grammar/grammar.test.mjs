// Tokenizes VARNO sources with the editor packages' grammars and checks the
// scopes that each kind of token gets: on small lines worked out from the
// tokenizer's rules, on the examples, and for every name of the catalogue.
import { describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import { existsSync, mkdtempSync, readFileSync, readdirSync, rmSync, writeFileSync } from 'node:fs';
import { createRequire } from 'node:module';
import os from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';

const here = path.dirname(fileURLToPath(import.meta.url));
const root = path.resolve(here, '../..');
const vscodeDir = path.join(root, 'editors/vscode');
const vimDir = path.join(root, 'editors/vim');
const grammarPath = path.join(vscodeDir, 'syntaxes/varno.tmLanguage.json');

// The tokenizer packages live where the test's runner installed them; a
// developer may also run `npm ci` in this folder and `node --test` here.
const packages = createRequire(path.join(process.env.GRAMMAR_TEST_PACKAGES || here, 'package.json'));
const textmate = packages('vscode-textmate');
const oniguruma = packages('vscode-oniguruma');

const read = (file) => readFileSync(file, 'utf8');
const grammarJson = JSON.parse(read(grammarPath));

async function loadGrammar() {
  const wasm = readFileSync(packages.resolve('vscode-oniguruma/release/onig.wasm'));
  await oniguruma.loadWASM(wasm.buffer.slice(wasm.byteOffset, wasm.byteOffset + wasm.byteLength));
  const registry = new textmate.Registry({
    onigLib: Promise.resolve({
      createOnigScanner: (patterns) => new oniguruma.OnigScanner(patterns),
      createOnigString: (text) => new oniguruma.OnigString(text),
    }),
    loadGrammar: async (scopeName) =>
      scopeName === grammarJson.scopeName ? textmate.parseRawGrammar(read(grammarPath), grammarPath) : null,
  });
  return registry.loadGrammar(grammarJson.scopeName);
}

const grammar = await loadGrammar();

// Every token of the text that is not blank: its line, its text and its
// scopes from the outermost in.
function tokenize(text) {
  let stack = textmate.INITIAL;
  const tokens = [];
  text.split('\n').forEach((line, index) => {
    const result = grammar.tokenizeLine(line, stack);
    for (const token of result.tokens) {
      const tokenText = line.slice(token.startIndex, token.endIndex);
      if (tokenText.trim() !== '') tokens.push({ line: index, text: tokenText, scopes: token.scopes });
    }
    stack = result.ruleStack;
  });
  return tokens;
}

const innermost = (token) => token.scopes[token.scopes.length - 1];
const scope = (name) => `${name}.varno`;

// Each line with its tokens and their innermost scopes, the language's suffix left off.
function assertTokens(line, expected) {
  const actual = tokenize(line).map((token) => [token.text, innermost(token)]);
  assert.deepEqual(actual, expected.map(([text, name]) => [text, scope(name)]), line);
}

// The names of the catalogue's rows, in table order.
function catalogueNames() {
  return [...read(path.join(root, 'program/catalogue.cpp')).matchAll(/^\s*\{"(\$[^"]+)",/gm)].map((m) => m[1]);
}

// The language's keywords, as the compiler spells them.
function keywordNames() {
  return [...read(path.join(root, 'compiler/keywords.h')).matchAll(/string_view \w+ = "([^"]+)";/g)].map((m) => m[1]);
}

// The names that the grammar's system-function rule lists.
function grammarSystemFunctions() {
  const match = /^\\\$\(\?:(.*)\)\(\?!\[[^\]]*\]\)$/.exec(grammarJson.repository['system-function'].match);
  assert.ok(match, 'the system-function rule is one alternation of names');
  return match[1].split('|').map((name) => `$${name}`);
}

// The words of the Vim syntax file's `syntax keyword GROUP ...` lines for the groups given.
function vimKeywords(groups) {
  const words = [];
  for (const m of read(path.join(vimDir, 'syntax/varno.vim')).matchAll(/^syntax keyword (\w+) (.*)$/gm)) {
    if (groups.includes(m[1])) words.push(...m[2].trim().split(/\s+/));
  }
  return words;
}

const sorted = (names) => [...names].sort();

describe('keywords and directives', () => {
  const cases = [
    ['$IF (a) { $BREAK; } $ELSE { $CONTINUE; };', [
      ['$IF', 'keyword.control'], ['(', 'punctuation.section.parens.begin'], ['a', 'variable.other'],
      [')', 'punctuation.section.parens.end'], ['{', 'punctuation.section.block.begin'],
      ['$BREAK', 'keyword.control'], [';', 'punctuation.terminator.statement'],
      ['}', 'punctuation.section.block.end'], ['$ELSE', 'keyword.control'],
      ['{', 'punctuation.section.block.begin'], ['$CONTINUE', 'keyword.control'],
      [';', 'punctuation.terminator.statement'], ['}', 'punctuation.section.block.end'],
      [';', 'punctuation.terminator.statement']]],
    ['$WHILE (true) $RETURN false;', [
      ['$WHILE', 'keyword.control'], ['(', 'punctuation.section.parens.begin'],
      ['true', 'constant.language.boolean'], [')', 'punctuation.section.parens.end'],
      ['$RETURN', 'keyword.control'], ['false', 'constant.language.boolean'],
      [';', 'punctuation.terminator.statement']]],
    ['$CASE "a": $GCASE "b": $DEFAULT: } $ENDSWITCH;', [
      ['$CASE', 'keyword.control'], ['"', 'punctuation.definition.string.begin'], ['a', 'string.quoted.double'],
      ['"', 'punctuation.definition.string.end'], [':', 'punctuation.separator.colon'],
      ['$GCASE', 'keyword.control'], ['"', 'punctuation.definition.string.begin'], ['b', 'string.quoted.double'],
      ['"', 'punctuation.definition.string.end'], [':', 'punctuation.separator.colon'],
      ['$DEFAULT', 'keyword.control'], [':', 'punctuation.separator.colon'],
      ['}', 'punctuation.section.block.end'], ['$ENDSWITCH', 'keyword.control'],
      [';', 'punctuation.terminator.statement']]],
    // A keyword is a whole name: these are names that begin with one.
    ['$IFx trueish $FUNCS', [
      ['$IFx', 'variable.other'], ['trueish', 'variable.other'], ['$FUNCS', 'variable.other']]],
    // Case matters: only the exact spelling is a keyword.
    ['$if True', [['$if', 'variable.other'], ['True', 'variable.other']]],
    ['$PUBLIC $FUNC greet(who, title = "sir",) {', [
      ['$PUBLIC', 'storage.modifier.public'], ['$FUNC', 'storage.type.function'],
      ['greet', 'entity.name.function'], ['(', 'punctuation.definition.parameters.begin'],
      ['who', 'variable.parameter'], [',', 'punctuation.separator.parameter'],
      ['title', 'variable.parameter'], ['=', 'keyword.operator.assignment'],
      ['"', 'punctuation.definition.string.begin'], ['sir', 'string.quoted.double'],
      ['"', 'punctuation.definition.string.end'], [',', 'punctuation.separator.parameter'],
      [')', 'punctuation.definition.parameters.end'], ['{', 'punctuation.section.block.begin']]],
    ['$FUNC describe(who);', [
      ['$FUNC', 'storage.type.function'], ['describe', 'entity.name.function'],
      ['(', 'punctuation.definition.parameters.begin'], ['who', 'variable.parameter'],
      [')', 'punctuation.definition.parameters.end'], [';', 'punctuation.terminator.statement']]],
    ['$VAR heard;', [
      ['$VAR', 'storage.type.variable'], ['heard', 'variable.other.local'],
      [';', 'punctuation.terminator.statement']]],
    ['} greet;', [
      ['}', 'punctuation.section.block.end'], ['greet', 'entity.name.function'],
      [';', 'punctuation.terminator.statement']]],
    ['#PUBLIC $FUNC', [
      ['#', 'punctuation.definition.directive'], ['PUBLIC', 'keyword.other.directive.public'],
      ['$FUNC', 'storage.type.function']]],
    // Other directives are skipped; a # before no name is no token the parser takes.
    ['#public #PUBLICX #FOO', [
      ['#public', 'comment.other.ignored-directive'], ['#PUBLICX', 'comment.other.ignored-directive'],
      ['#FOO', 'comment.other.ignored-directive']]],
    ['# PUBLIC #1', [
      ['#', 'invalid.illegal.character'], ['PUBLIC', 'variable.other'],
      ['#', 'invalid.illegal.character'], ['1', 'constant.numeric.decimal']]],
  ];
  for (const [line, expected] of cases) test(line, () => assertTokens(line, expected));
});

describe('system functions and user names', () => {
  const cases = [
    ['$SAY($GET_CHAR_NAME($Myself()));', [
      ['$SAY', 'support.function.system'], ['(', 'punctuation.section.parens.begin'],
      ['$GET_CHAR_NAME', 'support.function.system'], ['(', 'punctuation.section.parens.begin'],
      ['$Myself', 'support.function.system'], ['(', 'punctuation.section.parens.begin'],
      [')', 'punctuation.section.parens.end'], [')', 'punctuation.section.parens.end'],
      [')', 'punctuation.section.parens.end'], [';', 'punctuation.terminator.statement']]],
    // $IF_CHAR_ASL begins with the keyword $IF, $LISTENTEXT with $LISTEN.
    ['$IF_CHAR_ASL $LISTENTEXT $LISTEN', [
      ['$IF_CHAR_ASL', 'support.function.system'], ['$LISTENTEXT', 'support.function.system'],
      ['$LISTEN', 'support.function.system']]],
    // Not the exact name of a row, so a user's name.
    ['$say $Say SAY x$SAY $SAY@x', [
      ['$say', 'variable.other'], ['$Say', 'variable.other'], ['SAY', 'variable.other'],
      ['x$SAY', 'variable.other'], ['$SAY', 'variable.other'], ['@', 'punctuation.separator.qualifier'],
      ['x', 'variable.other']]],
    ['heard = greeting(name);', [
      ['heard', 'variable.other'], ['=', 'keyword.operator.assignment'],
      ['greeting', 'entity.name.function.call'], ['(', 'punctuation.section.parens.begin'],
      ['name', 'variable.other'], [')', 'punctuation.section.parens.end'],
      [';', 'punctuation.terminator.statement']]],
    ['text@quote (words)', [
      ['text', 'entity.name.function.call'], ['@', 'punctuation.separator.qualifier'],
      ['quote', 'entity.name.function.call'], ['(', 'punctuation.section.parens.begin'],
      ['words', 'variable.other'], [')', 'punctuation.section.parens.end']]],
    // An at sign cannot begin a name.
    ['@x', [['@', 'invalid.illegal.character'], ['x', 'variable.other']]],
  ];
  for (const [line, expected] of cases) test(line, () => assertTokens(line, expected));
});

describe('strings', () => {
  const open = ['"', 'punctuation.definition.string.begin'];
  const close = ['"', 'punctuation.definition.string.end'];
  const cases = [
    // \n is the one escape that translates; any other character after a backslash stands for itself.
    ['"a\\nb\\"c\\\\d\\q"', [
      open, ['a', 'string.quoted.double'], ['\\n', 'constant.character.escape.newline'],
      ['b', 'string.quoted.double'], ['\\"', 'constant.character.escape'], ['c', 'string.quoted.double'],
      ['\\\\', 'constant.character.escape'], ['d', 'string.quoted.double'],
      ['\\q', 'constant.character.escape'], close]],
    ['"a // b" // c', [
      open, ['a // b', 'string.quoted.double'], close,
      ['//', 'punctuation.definition.comment'], [' c', 'comment.line.double-slash']]],
    ['"x" "y"', [open, ['x', 'string.quoted.double'], close, open, ['y', 'string.quoted.double'], close]],
    ['""', [open, close]],
    // A literal cannot span lines.
    ['"open', [['"', 'invalid.illegal.unterminated-string'], ['open', 'invalid.illegal.unterminated-string']]],
    ['"ends in \\"', [
      ['"', 'invalid.illegal.unterminated-string'], ['ends in ', 'invalid.illegal.unterminated-string'],
      ['\\"', 'constant.character.escape']]],
  ];
  for (const [line, expected] of cases) test(line, () => assertTokens(line, expected));

  test('the line after a broken literal is read afresh', () => {
    const tokens = tokenize('$SAY("open\n$SAY("x");');
    assert.deepEqual(tokens.filter((t) => t.line === 1).map(innermost), [
      'support.function.system', 'punctuation.section.parens.begin', 'punctuation.definition.string.begin',
      'string.quoted.double', 'punctuation.definition.string.end', 'punctuation.section.parens.end',
      'punctuation.terminator.statement'].map(scope));
  });

  test('an escape is inside its string', () => {
    const escape = tokenize('"a\\nb"').find((t) => t.text === '\\n');
    assert.deepEqual(escape.scopes, ['source.varno', 'string.quoted.double.varno', 'constant.character.escape.newline.varno']);
  });
});

describe('numbers', () => {
  const cases = [
    ['42 007 4294967296', [
      ['42', 'constant.numeric.decimal'], ['007', 'constant.numeric.decimal'],
      ['4294967296', 'constant.numeric.decimal']]],
    ['0x1F 0X1f 0xdeadBEEF 0x', [
      ['0x1F', 'constant.numeric.hex'], ['0X1f', 'constant.numeric.hex'],
      ['0xdeadBEEF', 'constant.numeric.hex'], ['0x', 'constant.numeric.hex']]],
    // A number ends where its digits do.
    ['0x1g 1abc', [
      ['0x1', 'constant.numeric.hex'], ['g', 'variable.other'],
      ['1', 'constant.numeric.decimal'], ['abc', 'variable.other']]],
    // Digits inside a name are part of the name.
    ['x1 $GET_CHAR_THAC0', [['x1', 'variable.other'], ['$GET_CHAR_THAC0', 'support.function.system']]],
  ];
  for (const [line, expected] of cases) test(line, () => assertTokens(line, expected));
});

describe('operators', () => {
  const operators = [
    ['==#', 'keyword.operator.comparison.numeric'], ['!=#', 'keyword.operator.comparison.numeric'],
    ['<=#', 'keyword.operator.comparison.numeric'], ['>=#', 'keyword.operator.comparison.numeric'],
    ['<#', 'keyword.operator.comparison.numeric'], ['>#', 'keyword.operator.comparison.numeric'],
    ['+#', 'keyword.operator.arithmetic.numeric'], ['-#', 'keyword.operator.arithmetic.numeric'],
    ['*#', 'keyword.operator.arithmetic.numeric'], ['/#', 'keyword.operator.arithmetic.numeric'],
    ['%#', 'keyword.operator.arithmetic.numeric'], ['|#', 'keyword.operator.bitwise.numeric'],
    ['^#', 'keyword.operator.bitwise.numeric'], ['&#', 'keyword.operator.bitwise.numeric'],
    ['=#', 'keyword.operator.assignment.numeric'],
    ['==', 'keyword.operator.comparison.string'], ['!=', 'keyword.operator.comparison.string'],
    ['<=', 'keyword.operator.comparison.string'], ['>=', 'keyword.operator.comparison.string'],
    ['<', 'keyword.operator.comparison.string'], ['>', 'keyword.operator.comparison.string'],
    ['+', 'keyword.operator.concatenation'], ['||', 'keyword.operator.logical'],
    ['&&', 'keyword.operator.logical'], ['!', 'keyword.operator.logical.not'],
    ['|', 'keyword.operator.logical.not'], ['=', 'keyword.operator.assignment'],
    // Without # these are no operator of the language.
    ['-', 'invalid.illegal.operator'], ['*', 'invalid.illegal.operator'], ['/', 'invalid.illegal.operator'],
    ['%', 'invalid.illegal.operator'], ['&', 'invalid.illegal.operator'], ['^', 'invalid.illegal.operator'],
  ];
  for (const [op, name] of operators) {
    test(`a ${op} b`, () => assertTokens(`a ${op} b`, [['a', 'variable.other'], [op, name], ['b', 'variable.other']]));
  }

  // Longest first, and never across a space.
  const cases = [
    ['a===b', [
      ['a', 'variable.other'], ['==', 'keyword.operator.comparison.string'],
      ['=', 'keyword.operator.assignment'], ['b', 'variable.other']]],
    ['x=#-#5', [
      ['x', 'variable.other'], ['=#', 'keyword.operator.assignment.numeric'],
      ['-#', 'keyword.operator.arithmetic.numeric'], ['5', 'constant.numeric.decimal']]],
    ['a!==#b', [
      ['a', 'variable.other'], ['!=', 'keyword.operator.comparison.string'],
      ['=#', 'keyword.operator.assignment.numeric'], ['b', 'variable.other']]],
    ['= =', [['=', 'keyword.operator.assignment'], ['=', 'keyword.operator.assignment']]],
    ['a //# b', [['a', 'variable.other'], ['//', 'punctuation.definition.comment'], ['# b', 'comment.line.double-slash']]],
  ];
  for (const [line, expected] of cases) test(line, () => assertTokens(line, expected));
});

describe('comments and stray characters', () => {
  const cases = [
    ['// $SAY("x"); #PUBLIC', [['//', 'punctuation.definition.comment'], [' $SAY("x"); #PUBLIC', 'comment.line.double-slash']]],
    ['a//b', [['a', 'variable.other'], ['//', 'punctuation.definition.comment'], ['b', 'comment.line.double-slash']]],
    ['x ? [1] . \'q\' \u00e9', [
      ['x', 'variable.other'], ['?', 'invalid.illegal.character'], ['[', 'invalid.illegal.character'],
      ['1', 'constant.numeric.decimal'], [']', 'invalid.illegal.character'], ['.', 'invalid.illegal.character'],
      ["'", 'invalid.illegal.character'], ['q', 'variable.other'], ["'", 'invalid.illegal.character'],
      ['\u00e9', 'invalid.illegal.character']]],
  ];
  for (const [line, expected] of cases) test(line, () => assertTokens(line, expected));
});

describe('the examples', () => {
  const examplesDir = path.join(root, 'examples');
  const examples = readdirSync(examplesDir).filter((file) => file.endsWith('.varno'));
  const tokensOf = Object.fromEntries(examples.map((file) => [file, tokenize(read(path.join(examplesDir, file)))]));

  test('are all tokenized', () => assert.ok(examples.length >= 4, examples.join(' ')));

  for (const file of examples) {
    test(`${file} has no token marked invalid`, () => {
      const invalid = tokensOf[file].filter((t) => t.scopes.some((s) => s.startsWith('invalid.')));
      assert.deepEqual(invalid.map((t) => `${t.line + 1}: ${t.text}`), []);
    });
  }

  test('every name that begins with $ is a keyword or a system function', () => {
    const names = new Set(catalogueNames());
    for (const [file, tokens] of Object.entries(tokensOf)) {
      for (const token of tokens.filter((t) => t.text.startsWith('$'))) {
        const expected = names.has(token.text) ? 'support.function.system.varno' : null;
        if (expected) assert.equal(innermost(token), expected, `${file}:${token.line + 1} ${token.text}`);
        else assert.match(innermost(token), /^(keyword|storage)\./, `${file}:${token.line + 1} ${token.text}`);
      }
    }
  });

  // [file, text of the line (trimmed), token, innermost scope]
  const spots = [
    ['tavern.varno', '$WHILE (true) {', '$WHILE', 'keyword.control'],
    ['tavern.varno', 'heard = $LISTEN();', '$LISTEN', 'support.function.system'],
    ['tavern.varno', '$RESPOND("ale|beer", "A fine dark ale, two coppers the mug.");', 'ale|beer', 'string.quoted.double'],
    ['tavern.varno', '// A matching $RESPOND says its line and starts the next pass of the loop.', '//', 'punctuation.definition.comment'],
    ['tavern.varno', '} tavernKeeper;', 'tavernKeeper', 'entity.name.function'],
    ['combat.varno', '$IF (wounded <# 10) {', '<#', 'keyword.operator.comparison.numeric'],
    ['combat.varno', '$IF (wounded <# 10) {', '10', 'constant.numeric.decimal'],
    ['combat.varno', '$InvokeSpellOnTargetAs($MOST_DAMAGED_FRIENDLY(), "Cure Light Wounds", $Myself());', '$InvokeSpellOnTargetAs', 'support.function.system'],
    ['library.varno', '$RETURN "\\"" + words + "\\"";', '\\"', 'constant.character.escape'],
    ['library.varno', '$RETURN "\\"" + words + "\\"";', '+', 'keyword.operator.concatenation'],
    ['library.varno', '$SAY(text@quote(describe($GET_CHAR_NAME($GET_PARTY_ACTIVECHAR()))));', 'quote', 'entity.name.function.call'],
    ['library.varno', '$FUNC describe(who);', 'describe', 'entity.name.function'],
    ['quest.varno', 'count =# $GET_PARTY_ASL("ratsKilled") +# 1;', '=#', 'keyword.operator.assignment.numeric'],
    ['quest.varno', 'count =# $GET_PARTY_ASL("ratsKilled") +# 1;', '+#', 'keyword.operator.arithmetic.numeric'],
    ['quest.varno', '$IF (questState() == "accepted" && count >=# 10) {', '>=#', 'keyword.operator.comparison.numeric'],
    ['quest.varno', '$IF (questState() == "accepted" && count >=# 10) {', '&&', 'keyword.operator.logical'],
    ['quest.varno', '$GCASE "^done-":', '$GCASE', 'keyword.control'],
    ['quest.varno', '} $ENDSWITCH;', '$ENDSWITCH', 'keyword.control'],
  ];
  for (const [file, lineText, tokenText, name] of spots) {
    test(`${file}: ${tokenText} in ${lineText}`, () => {
      const lines = read(path.join(examplesDir, file)).split('\n');
      const index = lines.findIndex((line) => line.trim() === lineText);
      assert.notEqual(index, -1, `${file} has the line ${lineText}`);
      const token = tokensOf[file].find((t) => t.line === index && t.text === tokenText);
      assert.ok(token, `a token ${tokenText}`);
      assert.equal(innermost(token), scope(name));
    });
  }
});

describe('the catalogue', () => {
  const names = catalogueNames();

  test('has 303 names', () => assert.equal(names.length, 303));

  test('the grammar lists exactly the catalogue names', () => {
    assert.deepEqual(sorted(grammarSystemFunctions()), sorted(names));
  });

  test('the Vim syntax lists exactly the catalogue names', () => {
    assert.deepEqual(sorted(vimKeywords(['varnoSystemFunction'])), sorted(names));
  });

  test('every name is highlighted as a system function', () => {
    const tokens = tokenize(names.map((name) => `${name}();`).join('\n'));
    const firsts = names.map((_, line) => tokens.find((t) => t.line === line));
    assert.deepEqual(firsts.map((t) => [t.text, innermost(t)]), names.map((name) => [name, 'support.function.system.varno']));
  });

  test('a name that only begins with a catalogue name is not one', () => {
    const tokens = tokenize(names.map((name) => `${name}X ${name}_ ${name}1`).join('\n'));
    assert.deepEqual(tokens.filter((t) => innermost(t) !== 'variable.other.varno').map((t) => t.text), []);
  });
});

describe('the keywords', () => {
  const keywords = keywordNames();

  test('are all known to the grammar', () => {
    assert.ok(keywords.length >= 17, keywords.join(' '));
    for (const keyword of keywords) {
      const [token] = tokenize(keyword);
      assert.equal(token.text, keyword);
      assert.match(innermost(token), /^(keyword\.control|storage\.|constant\.language\.)/, keyword);
    }
  });

  test('are exactly the Vim syntax keywords', () => {
    const groups = ['varnoConditional', 'varnoRepeat', 'varnoStatement', 'varnoDeclaration', 'varnoStorageClass', 'varnoBoolean'];
    assert.deepEqual(sorted(vimKeywords(groups)), sorted(keywords));
  });
});

describe('the VS Code package', () => {
  const manifest = JSON.parse(read(path.join(vscodeDir, 'package.json')));
  const [language] = manifest.contributes.languages;
  const [grammarEntry] = manifest.contributes.grammars;
  const configuration = JSON.parse(read(path.join(vscodeDir, language.configuration)));

  test('declares the language, its files and the grammar tested here', () => {
    assert.equal(language.id, 'varno');
    assert.deepEqual(language.extensions, ['.varno']);
    assert.equal(grammarEntry.language, 'varno');
    assert.equal(grammarEntry.scopeName, grammarJson.scopeName);
    assert.equal(path.resolve(vscodeDir, grammarEntry.path), grammarPath);
    assert.ok(manifest.activationEvents.includes('onLanguage:varno'));
  });

  test('starts the client that it bundles, with the setting for the server', () => {
    // The package runs the bundle that esbuild makes of extension.js and the
    // client library before vsce packs it.
    assert.equal(manifest.main, './dist/extension.js');
    assert.match(manifest.scripts.bundle, /^esbuild extension\.js --bundle --outfile=dist\/extension\.js /);
    assert.match(manifest.scripts['vscode:prepublish'], /npm run bundle/);
    assert.ok(manifest.devDependencies['vscode-languageclient']);
    assert.equal(manifest.dependencies, undefined);
    assert.equal(manifest.repository, undefined);
    assert.ok(existsSync(path.join(vscodeDir, manifest.icon)), manifest.icon);
    assert.equal(manifest.contributes.configuration.properties['varno.server.path'].default, 'varno');
    const client = read(path.join(vscodeDir, 'extension.js'));
    assert.match(client, /require\('vscode-languageclient\/node'\)/);
    assert.match(client, /getConfiguration\('varno'\)\.get\('server\.path'\)/);
    assert.match(client, /args: \['lsp'\]/);
  });

  test('comments and indentation follow the language', () => {
    assert.equal(configuration.comments.lineComment, '//');
    const increase = new RegExp(configuration.indentationRules.increaseIndentPattern);
    const decrease = new RegExp(configuration.indentationRules.decreaseIndentPattern);
    for (const line of ['$FUNC f() {', '  $IF (a) { // why', '  $CASE "":', '    $DEFAULT:', '$SAY(']) {
      assert.ok(increase.test(line), `indents after ${line}`);
    }
    for (const line of ['$SAY("{");', '// {', '} f;', '$BREAK;']) assert.ok(!increase.test(line), `no indent after ${line}`);
    for (const line of ['} f;', '  };', '  } $ELSE {', ');']) assert.ok(decrease.test(line), `dedents ${line}`);
    assert.ok(!decrease.test('  $SAY("}");'));
  });
});

// The Vim package, in the Vim or Neovim of the machine where there is one.
const vim = ['vim', 'nvim'].find((program) => spawnSync(program, ['--version']).status === 0);

describe('the Vim package', { skip: vim ? false : 'neither vim nor nvim is installed' }, () => {
  // [line, token, occurrence of the token on the line, syntax group ('' for none)]
  const source = [
    '#PUBLIC #public',
    '$FUNC greet(who) {',
    '  $IF_CHAR_ASL($Myself(), "a\\nb // c") +# 0x1F; // note',
    '  x1 = 1abc == $say - 2;',
    '  $SWITCH (who) { $CASE "a": $BREAK; } $ENDSWITCH;',
    '} greet;',
  ];
  const spots = [
    [0, '#PUBLIC', 0, 'varnoDirective'], [0, '#public', 0, 'varnoIgnoredDirective'],
    [1, '$FUNC', 0, 'varnoDeclaration'], [1, 'greet', 0, 'varnoFunctionName'], [1, 'who', 0, ''],
    [2, '$IF_CHAR_ASL', 0, 'varnoSystemFunction'], [2, '$Myself', 0, 'varnoSystemFunction'],
    [2, 'a', 0, 'varnoString'], [2, '\\n', 0, 'varnoEscape'], [2, '//', 0, 'varnoString'],
    [2, '+#', 0, 'varnoNumericOperator'], [2, '0x1F', 0, 'varnoNumber'], [2, '//', 1, 'varnoComment'],
    [3, 'x1', 0, ''], [3, '=', 0, 'varnoOperator'], [3, '1', 1, 'varnoNumber'], [3, 'abc', 0, ''],
    [3, '==', 0, 'varnoOperator'], [3, '$say', 0, ''], [3, '-', 0, 'varnoOperatorError'],
    [4, '$SWITCH', 0, 'varnoConditional'], [4, '$BREAK', 0, 'varnoStatement'],
    [4, '$ENDSWITCH', 0, 'varnoConditional'], [5, 'greet', 0, 'varnoFunctionName'],
  ];

  test('detects the filetype and highlights each kind of token', () => {
    const dir = mkdtempSync(path.join(os.tmpdir(), 'varno-vim-'));
    try {
      const file = path.join(dir, 'sample.varno');
      const out = path.join(dir, 'groups.txt');
      writeFileSync(file, source.join('\n') + '\n');
      const positions = spots.map(([line, text, occurrence]) => {
        let column = -1;
        for (let n = 0; n <= occurrence; n++) column = source[line].indexOf(text, column + 1);
        assert.notEqual(column, -1, `${text} on line ${line + 1}`);
        return `[${line + 1},${column + 1}]`;
      });
      const result = spawnSync(vim, [
        '-N', '-u', 'NONE', '-i', 'NONE', '-n', '-es',
        '--cmd', `set runtimepath^=${vimDir}`,
        '-c', 'filetype plugin on', '-c', 'syntax on', '-c', `edit ${file}`,
        '-c', `call writefile([&filetype, &commentstring] + map([${positions.join(',')}], ` +
          `{_, p -> synIDattr(synID(p[0], p[1], 1), 'name')}), '${out}')`,
        '-c', 'qa!'], { encoding: 'utf8', timeout: 30000 });
      assert.equal(result.status, 0, result.stderr);
      const [filetype, commentstring, ...groups] = read(out).split('\n');
      assert.equal(filetype, 'varno');
      assert.equal(commentstring, '// %s');
      assert.deepEqual(
        spots.map(([line, text], i) => `${line + 1} ${text} ${groups[i]}`),
        spots.map(([line, text, , group]) => `${line + 1} ${text} ${group}`));
    } finally {
      rmSync(dir, { recursive: true, force: true });
    }
  });
});
