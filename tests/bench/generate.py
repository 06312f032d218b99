#!/usr/bin/env python3
"""Writes benchmark sources for SolvaneCompile.

    tests/bench/generate.py 16 /tmp/bench16          # /tmp/bench16.varno and /tmp/bench16.lua
    tests/bench/generate.py --million /tmp/million   # /tmp/million.varno
    tests/bench/generate.py --broken 200000 /tmp/broken   # /tmp/broken.varno

The first form writes a VARNO script of about the given number of megabytes
(10^6 bytes) and the same program as a Lua 5.4 chunk, statement for statement
with the same string constants, so that the compiler can be timed against luac
on comparable work. The script is made of many functions of varied shape: public
and private ones, functions nested in others and called by their qualified
names, prototypes called before their bodies, parameters with and without
defaults, locals, every statement kind, string, numeric and logical operators,
calls of user functions and of system functions with typed parameters, and many
distinct string constants, so that the constant pool and the global scope grow
with the source. The two texts stay within 5% of each other in size; the
generator prints the ratio and fails when it drifts further.

The second form writes a million small public functions, one a line, for a
figure of the memory that the compiler needs per definition. The third writes
COUNT functions of which every other one is broken, for the time that `varno
check` takes to report every error of a source.

The output depends only on the size and the seed: the generator has its own
random number generator, so every Python version writes the same bytes.
"""
import argparse
import sys

DEFAULT_SEED = 12
MEGABYTE = 1000 * 1000
MAX_SIZE_RATIO_DRIFT = 0.05


class Random:
    """SplitMix64: small, fast enough, and the same everywhere."""

    def __init__(self, seed):
        self.state = seed & 0xFFFFFFFFFFFFFFFF

    def next64(self):
        self.state = (self.state + 0x9E3779B97F4A7C15) & 0xFFFFFFFFFFFFFFFF
        z = self.state
        z = ((z ^ (z >> 30)) * 0xBF58476D1CE4E5B9) & 0xFFFFFFFFFFFFFFFF
        z = ((z ^ (z >> 27)) * 0x94D049BB133111EB) & 0xFFFFFFFFFFFFFFFF
        return z ^ (z >> 31)

    def below(self, n):
        return self.next64() % n

    def between(self, low, high):
        return low + self.below(high - low + 1)

    def chance(self, percent):
        return self.below(100) < percent

    def pick(self, items):
        return items[self.below(len(items))]


# ---------------------------------------------------------------------------
# Expressions: a tree printed once for each language, with the parentheses that
# each language's own precedences need.

# VARNO operator: its precedence, the Lua operator and the Lua precedence.
OPERATORS = {
    "||": (5, "or", 1),
    "&&": (10, "and", 2),
    "|#": (15, "|", 4),
    "^#": (20, "~", 5),
    "&#": (25, "&", 6),
    "==": (30, "==", 3),
    "==#": (30, "==", 3),
    "!=": (30, "~=", 3),
    "!=#": (30, "~=", 3),
    "<": (35, "<", 3),
    "<#": (35, "<", 3),
    "<=": (35, "<=", 3),
    "<=#": (35, "<=", 3),
    ">": (35, ">", 3),
    ">#": (35, ">", 3),
    ">=": (35, ">=", 3),
    ">=#": (35, ">=", 3),
    "+": (40, "..", 9),
    "+#": (40, "+", 10),
    "-#": (40, "-", 10),
    "*#": (45, "*", 11),
    "/#": (45, "//", 11),
    "%#": (45, "%", 11),
}
LUA_UNARY = 12
ATOM = 1000

NUMERIC_ARITHMETIC = ["+#", "-#", "*#", "/#", "%#"]
NUMERIC_BITWISE = ["&#", "|#", "^#"]
NUMERIC_COMPARISONS = ["<#", "<=#", ">#", ">=#", "==#", "!=#"]
STRING_COMPARISONS = ["==", "!=", "<", "<=", ">", ">="]


def varno(node, parent=0, right=False, first=True):
    """VARNO text of an expression node. `first` tells whether the node starts
    its expression, the only place where `!` may stand."""
    kind = node[0]
    if kind == "b":
        precedence = OPERATORS[node[1]][0]
        wrap = precedence < parent or (precedence == parent and right)
        text = "%s %s %s" % (
            varno(node[2], precedence, False, first or wrap),
            node[1],
            varno(node[3], precedence, True, False),
        )
        return "(" + text + ")" if wrap else text
    if kind == "not":
        text = "!" + varno(node[1], ATOM)
        return text if first else "(" + text + ")"
    if kind == "neg":
        return "-#" + varno(node[1], ATOM)
    return atom(node, varno, 0)


def lua(node, parent=0, right=False):
    """Lua text of an expression node."""
    kind = node[0]
    if kind == "b":
        operator = OPERATORS[node[1]][1]
        precedence = OPERATORS[node[1]][2]
        joined = operator == ".."
        # Joining is associative, so a chain needs no parentheses either way.
        wrap = precedence < parent or (precedence == parent and right and not joined)
        text = "%s %s %s" % (
            lua(node[2], precedence, False),
            operator,
            lua(node[3], precedence, True),
        )
        return "(" + text + ")" if wrap else text
    if kind == "not":
        return "not " + lua(node[1], LUA_UNARY)
    if kind == "neg":
        return "-" + lua(node[1], LUA_UNARY)
    return atom(node, lua, 1)


def atom(node, printer, language):
    kind = node[0]
    if kind == "s":
        return '"' + node[1] + '"'
    if kind == "n":
        return node[1 + language]
    if kind == "v":
        return node[1]
    if kind == "call":
        return "%s(%s)" % (node[1 + language], ", ".join(printer(a) for a in node[3]))
    raise ValueError(kind)


def binary(op, left, right):
    return ("b", op, left, right)


def number(value, hexadecimal=False):
    text = "0x%X" % value if hexadecimal else str(value)
    return ("n", text, text)


def call(name, args):
    """A call of a system function ($NAME in VARNO, NAME in Lua) or of a user function."""
    return ("call", name, name.lstrip("$"), args)


def qualified_call(outer, inner, args):
    return ("call", outer + "@" + inner, inner, args)


# ---------------------------------------------------------------------------
# The system functions used, as the catalogue lists them.

# String parameters only, by parameter count.
SYSTEM_BY_ARITY = {
    0: ["$LISTEN", "$LISTENTEXT", "$PARTYSIZE", "$GET_PARTY_DAYS", "$GET_PARTY_HOURS",
        "$GET_PARTY_ACTIVECHAR", "$GET_GAME_CURRLEVEL", "$TargetIndex", "$MyIndex",
        "$GetCombatRound"],
    1: ["$GET_PARTY_ASL", "$GET_GLOBAL_ASL", "$RANDOM", "$LENGTH", "$NUMERIC",
        "$GET_CHAR_NAME", "$GET_CHAR_HITPOINTS", "$GET_CHAR_STR", "$COINNAME",
        "$DialogSelect", "$DelimitedStringCount"],
    2: ["$GET_CHAR_ASL", "$GREP", "$DelimitedStringSubstring", "$COINCOUNT",
        "$VisualDistance"],
    3: ["$MIDDLE"],
}
# Functions of one String that answer with a number.
NUMERIC_QUERIES = ["$GET_PARTY_ASL", "$GET_GLOBAL_ASL", "$RANDOM", "$LENGTH", "$NUMERIC",
                   "$GET_CHAR_HITPOINTS", "$GET_CHAR_STR"]
# Statements that change the world: name and parameter count, String parameters.
SYSTEM_ACTIONS = [
    ("$SAY", 1), ("$SAY", 1), ("$SAY", 1), ("$SET_PARTY_ASL", 2), ("$SET_GLOBAL_ASL", 2),
    ("$SET_CHAR_ASL", 3), ("$SET_CHAR_HITPOINTS", 2), ("$DialogSet", 2), ("$DEBUG", 1),
    ("$SET_QUEST", 2), ("$DELETE_PARTY_ASL", 1), ("$SET_CHAR_SA", 3),
    ("$IsLineOfSight", 5),
]
# Functions that return an Actor: name and String parameter count.
ACTORS = [("$Myself", 0), ("$Target", 0), ("$MOST_DAMAGED_FRIENDLY", 0), ("$Name", 1)]
# Functions of one Actor that return an Actor.
ACTOR_OF_ACTOR = ["$NEAREST_ENEMY_TO", "$LAST_ATTACKER_OF", "$NEAREST_TO"]
# String functions of one Actor.
ACTOR_QUERIES = ["$Gender", "$Class", "$Race", "$Status", "$HitPoints", "$InParty",
                 "$IsUndead", "$Alignment", "$SaveVsSpell", "$IndexOf"]
# String functions of an Actor and a String.
ACTOR_STRING_ACTIONS = ["$GIVE_CHAR_ITEM", "$TAKE_CHAR_ITEM", "$IS_AFFECTED_BY_SPELL",
                        "$InvokeSpellOnTarget"]

WORDS = (
    "ale bread candle dagger ember falcon goblet harbour iron jasper kettle lantern "
    "meadow needle ogre parchment quarry raven saddle tankard umber valley willow "
    "yarrow zephyr amber bramble cinder drake elder fennel glade hollow ivy juniper "
    "knight lichen marsh nettle oak pilgrim quill rune sorrel thistle urn vesper "
    "wyvern barrow crypt dungeon forge garrison hermit inn keep lodge mill orchard "
    "priory rampart shrine tower vault warren abbey bridge cellar ferry gate hamlet"
).split()
VERBS = "seek bring guard find mend sell buy light open close follow warn".split()
REPLIES = ["bye", "yes", "no", "maybe", "help", "trade", "quest", "rumour", "room", "ale",
           "female", "male", "leave", "fight", "flee", "gold", ""]
PATTERNS = ["hello|hi", "bye|farewell", "ale|beer", "room|bed", "rumou?r", "quest.*",
            "gold|coin", "help|aid", "^yes$", "no+"]
PARAMETERS = "who mood target amount item place gold level price answer".split()
LOCALS = ("heard reply total step tries roll line bonus score left taken offer seen "
          "kind turn hits name cost days").split()
PREFIXES = "talk quest shop fight door trap guard inn spell chest".split()
NESTED = "ask check greet count pick tell test warn".split()


class Text:
    """The two sources, written line by line side by side."""

    def __init__(self):
        self.varno = []
        self.lua = []
        self.varno_size = 0
        self.lua_size = 0
        self.depth = 0

    def line(self, varno_text, lua_text):
        indent = "  " * self.depth
        if varno_text is not None:
            self.varno.append(indent + varno_text + "\n")
            self.varno_size += len(indent) + len(varno_text) + 1
        if lua_text is not None:
            self.lua.append(indent + lua_text + "\n")
            self.lua_size += len(indent) + len(lua_text) + 1


class Function:
    """What the generator knows of a function while writing calls of it."""

    def __init__(self, name, parameters):
        self.name = name
        self.parameters = parameters


class Scope:
    """The state of the function being written."""

    def __init__(self):
        self.variables = []
        self.nested = []
        self.loop = None  # "while" or "switch": what a $BREAK here leaves
        self.loop_continues = False  # a $CONTINUE here goes to an enclosing $WHILE
        self.continued = False  # the innermost $WHILE needs its continue label


class Generator:
    def __init__(self, seed):
        self.random = Random(seed)
        self.text = Text()
        self.defined = []  # global functions with a body, oldest first
        self.nested = []  # (outer, inner) functions reachable by qualified name
        self.prototypes = {}  # index of a future global function -> Function
        self.index = 0  # number of global functions begun
        self.constants = 0  # serial number for distinct string constants

    # -- constants --------------------------------------------------------------

    def distinct_text(self):
        self.constants += 1
        r = self.random
        shape = r.below(4)
        if shape == 0:
            return "%s %s the %s (%d)" % (r.pick(VERBS).capitalize(), r.pick(WORDS), r.pick(WORDS),
                                          self.constants)
        if shape == 1:
            return "%s_%d" % (r.pick(WORDS), self.constants)
        if shape == 2:
            return "The %s by the %s is %s.\\n%d" % (r.pick(WORDS), r.pick(WORDS), r.pick(WORDS),
                                                     self.constants)
        return 'He says \\"%s\\" #%d' % (r.pick(WORDS), self.constants)

    def text_literal(self):
        r = self.random
        if r.chance(55):
            return ("s", self.distinct_text())
        if r.chance(50):
            return ("s", r.pick(REPLIES))
        return ("s", "%s %s" % (r.pick(WORDS), r.pick(WORDS)))

    def number_literal(self):
        r = self.random
        if r.chance(70):
            return number(r.below(20))
        if r.chance(20):
            return number(r.below(4096), hexadecimal=True)
        return number(r.below(1000000))

    # -- expressions -------------------------------------------------------------

    def actor(self, depth=0):
        r = self.random
        if depth < 2 and r.chance(20):
            return call(r.pick(ACTOR_OF_ACTOR), [self.actor(depth + 1)])
        name, arity = r.pick(ACTORS)
        return call(name, [self.text_literal() for _ in range(arity)])

    def system_value(self, scope, depth):
        r = self.random
        roll = r.below(10)
        if roll == 0:
            return call(r.pick(ACTOR_QUERIES), [self.actor()])
        if roll == 1:
            return call("$GET_ITEM_SA", [call("$Item", []), self.text_literal()])
        if roll == 2:
            return call("$GET_SPELL_Level", [call("$Spell", [])])
        arity = r.pick([0, 1, 1, 1, 2, 2, 3])
        return call(r.pick(SYSTEM_BY_ARITY[arity]),
                    [self.string_value(scope, depth + 1) for _ in range(arity)])

    def user_call(self, scope, depth):
        """A call of a user function visible here, or None when there is none."""
        r = self.random
        roll = r.below(10)
        if roll < 3 and scope.nested:
            function = r.pick(scope.nested)
            return call(function.name, self.arguments(function, scope, depth))
        if roll < 4 and self.nested:
            outer, inner = r.pick(self.nested)
            return qualified_call(outer, inner.name, self.arguments(inner, scope, depth))
        if roll < 5 and self.prototypes:
            # The lowest pending index is the prototype written longest ago.
            function = self.prototypes[min(self.prototypes)]
            return call(function.name, self.arguments(function, scope, depth))
        if self.defined:
            recent = len(self.defined) - 1 - r.below(min(40, len(self.defined)))
            chosen = recent if r.chance(75) else r.below(len(self.defined))
            function = self.defined[chosen]
            return call(function.name, self.arguments(function, scope, depth))
        return None

    def arguments(self, function, scope, depth):
        return [self.string_value(scope, depth + 1) for _ in function.parameters]

    def string_value(self, scope, depth=0):
        r = self.random
        if depth >= 2:
            return self.text_literal() if r.chance(50) else ("v", r.pick(scope.variables))
        roll = r.below(20)
        if roll < 6:
            return self.text_literal()
        if roll < 10:
            return ("v", r.pick(scope.variables))
        if roll < 13:
            return self.system_value(scope, depth)
        if roll < 15:
            found = self.user_call(scope, depth)
            if found is not None:
                return found
            return self.text_literal()
        if roll < 18:
            parts = [self.string_value(scope, depth + 1) for _ in range(r.between(2, 4))]
            node = parts[0]
            for part in parts[1:]:
                node = binary("+", node, part)
            return node
        return self.numeric_value(scope, depth + 1)

    def numeric_value(self, scope, depth=0):
        r = self.random
        if depth >= 2 or r.chance(35):
            roll = r.below(10)
            if roll < 4:
                return self.number_literal()
            if roll < 8:
                return ("v", r.pick(scope.variables))
            if roll < 9:
                return ("neg", ("v", r.pick(scope.variables)))
            return call(r.pick(NUMERIC_QUERIES), [self.text_literal()])
        operators = NUMERIC_ARITHMETIC if r.chance(85) else NUMERIC_BITWISE
        return binary(r.pick(operators), self.numeric_value(scope, depth + 1),
                      self.numeric_value(scope, depth + 1))

    def comparison(self, scope, depth):
        r = self.random
        roll = r.below(10)
        if roll < 4:
            return binary(r.pick(NUMERIC_COMPARISONS), self.numeric_value(scope, depth + 1),
                          self.numeric_value(scope, depth + 2))
        if roll < 7:
            # `false` is the empty text.
            other = ("v", "false") if r.chance(5) else self.text_literal()
            return binary(r.pick(STRING_COMPARISONS), ("v", r.pick(scope.variables)), other)
        if roll < 8:
            return binary("==", call(r.pick(ACTOR_QUERIES), [self.actor()]), ("s", r.pick(REPLIES)))
        if roll < 9:
            return call("$GREP", [("s", r.pick(PATTERNS)), ("v", r.pick(scope.variables))])
        return binary(r.pick(STRING_COMPARISONS), self.string_value(scope, depth + 1),
                      self.string_value(scope, depth + 1))

    def condition(self, scope, depth=0):
        r = self.random
        node = self.comparison(scope, depth)
        for _ in range(r.pick([0, 0, 0, 1, 1, 2])):
            node = binary("&&" if r.chance(60) else "||", node, self.comparison(scope, depth))
        if r.chance(8):
            node = ("not", node)
        return node

    # -- statements --------------------------------------------------------------

    def statements(self, scope, count, depth):
        """`count` statements at the given depth of nesting."""
        for _ in range(count):
            self.statement(scope, depth)

    def statement(self, scope, depth):
        r = self.random
        roll = r.below(100)
        if depth < 4 and roll < 10:
            return self.if_statement(scope, depth)
        if depth < 3 and roll < 17:
            return self.while_statement(scope, depth)
        if depth < 3 and roll < 21:
            return self.switch_statement(scope, depth)
        if roll < 26 and scope.loop_continues:
            return self.respond(scope)
        if roll < 44:
            return self.assignment(scope)
        if roll < 52:
            return self.numeric_assignment(scope)
        if roll < 54 and depth == 0:
            return self.comment()
        return self.call_statement(scope)

    def comment(self):
        text = "%s the %s" % (self.random.pick(VERBS), self.random.pick(WORDS))
        self.text.line("// " + text, "-- " + text)

    def assignment(self, scope):
        target = self.random.pick(scope.variables)
        value = self.string_value(scope)
        self.text.line("%s = %s;" % (target, varno(value)), "%s = %s" % (target, lua(value)))

    def numeric_assignment(self, scope):
        target = self.random.pick(scope.variables)
        value = binary(self.random.pick(NUMERIC_ARITHMETIC), self.numeric_value(scope, 1),
                       self.numeric_value(scope, 1))
        self.text.line("%s =# %s;" % (target, varno(value)), "%s = %s" % (target, lua(value)))

    def call_statement(self, scope):
        r = self.random
        roll = r.below(10)
        if roll < 5:
            name, arity = r.pick(SYSTEM_ACTIONS)
            node = call(name, [self.string_value(scope) for _ in range(arity)])
        elif roll < 6:
            node = call(r.pick(ACTOR_STRING_ACTIONS), [self.actor(), self.text_literal()])
        elif roll < 7:
            node = call("$InvokeSpellOnTargetAs", [call("$Target", []), self.text_literal(),
                                                   call("$Myself", [])])
        elif roll < 8:
            node = call("$Myself", [])
        else:
            node = self.user_call(scope, 0) or call("$SAY", [self.text_literal()])
        self.text.line(varno(node) + ";", lua(node))

    def if_statement(self, scope, depth):
        r = self.random
        condition = self.condition(scope)
        self.text.line("$IF (%s) {" % varno(condition), "if %s then" % lua(condition))
        self.block(scope, r.between(1, 4), depth, may_return=True)
        if r.chance(40):
            self.text.line("} $ELSE {", "else")
            self.block(scope, r.between(1, 3), depth, may_return=False)
        self.text.line("};", "end")

    def block(self, scope, count, depth, may_return):
        """The statements of an $IF or $ELSE block, ended now and then by a
        jump: in a loop $BREAK or $CONTINUE, elsewhere $RETURN."""
        r = self.random
        self.text.depth += 1
        self.statements(scope, count, depth + 1)
        if scope.loop == "while" and r.chance(25):
            if r.chance(50):
                self.text.line("$BREAK;", "break")
            else:
                scope.continued = True
                self.text.line("$CONTINUE;", "goto continue")
        elif scope.loop == "switch" and scope.loop_continues and r.chance(20):
            scope.continued = True
            self.text.line("$CONTINUE;", "goto continue")
        elif may_return and scope.loop is None and r.chance(15):
            self.returning(scope)
        self.text.depth -= 1

    def returning(self, scope):
        if self.random.chance(40):
            self.text.line("$RETURN;", "return")
        else:
            value = self.string_value(scope)
            self.text.line("$RETURN %s;" % varno(value), "return " + lua(value))

    def while_statement(self, scope, depth):
        r = self.random
        counter = r.pick([v for v in scope.variables if v != "heard"] or scope.variables)
        endless = r.chance(30)
        if endless:
            condition = ("v", "true")
        else:
            condition = binary("<#", ("v", counter), number(r.between(2, 50)))
            if r.chance(40):
                condition = binary(r.pick(["&&", "||"]), condition, self.comparison(scope, 1))
            self.text.line("%s =# 0;" % counter, "%s = 0" % counter)
        self.text.line("$WHILE (%s) {" % varno(condition), "while %s do" % lua(condition))
        self.text.depth += 1
        saved = (scope.loop, scope.continued, scope.loop_continues)
        scope.loop, scope.continued, scope.loop_continues = "while", False, True
        if not endless:
            step = binary("+#", ("v", counter), number(1))
            self.text.line("%s =# %s;" % (counter, varno(step)), "%s = %s" % (counter, lua(step)))
        if "heard" in scope.variables and r.chance(50):
            self.text.line("heard = $LISTEN();", "heard = LISTEN()")
        if endless:
            # A dialogue loop: the replies first, then whatever else is said.
            for _ in range(r.between(1, 5)):
                self.respond(scope)
        self.statements(scope, r.between(1, 5), depth + 1)
        if endless:
            leave = self.comparison(scope, 1)
            self.text.line("$IF (%s) { $BREAK; };" % varno(leave),
                           "if %s then break end" % lua(leave))
        if scope.continued:
            self.text.line(None, "::continue::")
        scope.loop, scope.continued, scope.loop_continues = saved
        self.text.depth -= 1
        self.text.line("};", "end")

    def respond(self, scope):
        r = self.random
        pattern = ("s", r.pick(PATTERNS)) if r.chance(70) else self.text_literal()
        reply = self.string_value(scope, 1)
        scope.continued = True
        self.text.line("$RESPOND(%s, %s);" % (varno(pattern), varno(reply)),
                       "if GREP(%s, LISTENTEXT()) then SAY(%s) goto continue end"
                       % (lua(pattern), lua(reply)))

    def switch_statement(self, scope, depth):
        r = self.random
        subject = r.pick(scope.variables)
        self.text.line("$SWITCH (%s) {" % subject, None)
        saved = (scope.loop, scope.loop_continues)
        scope.loop_continues = scope.loop is not None and scope.loop_continues
        scope.loop = "switch"
        cases = r.between(1, 5)
        for case in range(cases):
            if r.chance(70):
                label = self.text_literal()
                test = binary("==", ("v", subject), label)
                self.text.line("$CASE %s:" % varno(label), None)
            else:
                label = ("s", r.pick(PATTERNS))
                test = call("$GREP", [label, ("v", subject)])
                self.text.line("$GCASE %s:" % varno(label), None)
            self.text.line(None, "%s %s then" % ("if" if case == 0 else "elseif", lua(test)))
            self.block(scope, r.between(1, 3), depth, may_return=False)
            self.text.depth += 1
            self.text.line("$BREAK;", None)
            self.text.depth -= 1
        if r.chance(60):
            self.text.line("$DEFAULT:", "else")
            self.block(scope, r.between(1, 2), depth, may_return=False)
        self.text.line("} $ENDSWITCH;", "end")
        scope.loop, scope.loop_continues = saved

    # -- functions -----------------------------------------------------------------

    def parameters(self, count):
        chosen = []
        while len(chosen) < count:
            name = self.random.pick(PARAMETERS)
            if name not in chosen:
                chosen.append(name)
        return chosen

    def formal_parameters(self, parameters):
        """The parameter list, with a default text now and then."""
        formal = []
        for parameter in parameters:
            if self.random.chance(10):
                formal.append('%s = "%s"' % (parameter, self.random.pick(WORDS)))
            else:
                formal.append(parameter)
        return formal

    def function(self, name, parameters, public, nested_depth, prototyped=False):
        r = self.random
        scope = Scope()
        local_count = r.pick([0, 1, 2, 2, 3, 4, 6]) if r.below(30) else r.between(12, 19)
        start = r.below(len(LOCALS))
        locals_ = (LOCALS[start:] + LOCALS[:start])[:local_count]
        if r.chance(50) and "heard" not in locals_ and "heard" not in parameters:
            locals_.append("heard")
        scope.variables = parameters + locals_
        if not scope.variables:
            scope.variables = ["heard"]
            locals_ = ["heard"]

        # A definition after a prototype takes its defaults from the prototype.
        formal = parameters if prototyped else self.formal_parameters(parameters)
        keyword = "$PUBLIC $FUNC" if public else "$FUNC"
        self.text.line("%s %s(%s) {" % (keyword, name, ", ".join(formal)),
                       "function %s(%s)" % (name, ", ".join(parameters)))
        self.text.depth += 1
        if locals_:
            self.text.line(" ".join("$VAR %s;" % n for n in locals_),
                           " ".join("local %s" % n for n in locals_))

        if nested_depth < 2 and r.chance(30 if nested_depth == 0 else 10):
            for k in range(r.between(1, 3)):
                inner = Function("%s_%s" % (name, NESTED[k]), self.parameters(r.between(0, 3)))
                self.function(inner.name, inner.parameters, False, nested_depth + 1)
                scope.nested.append(inner)
                if nested_depth == 0:
                    self.nested.append((name, inner))

        statement_count = r.pick([1, 1, 2, 2, 3, 4, 5, 6, 8, 10, 14, 20, 28])
        if nested_depth:
            statement_count = min(statement_count, 4)
        self.statements(scope, statement_count, 0)
        if r.chance(60):
            self.returning(scope)
        self.text.depth -= 1
        self.text.line("} %s;" % name, "end")

    def global_function(self):
        r = self.random
        index = self.index
        self.index += 1
        prototyped = index in self.prototypes
        if prototyped:
            function = self.prototypes.pop(index)
        else:
            function = Function("%s%d" % (r.pick(PREFIXES), index), self.parameters(r.pick(
                [0, 1, 1, 2, 2, 2, 3, 3, 4, 6])))
        if r.chance(4):
            ahead = index + r.between(1, 30)
            if ahead not in self.prototypes:
                future = Function("%s%d" % (r.pick(PREFIXES), ahead),
                                  self.parameters(r.between(0, 4)))
                self.prototypes[ahead] = future
                formal = self.formal_parameters(future.parameters)
                self.text.line("$FUNC %s(%s);" % (future.name, ", ".join(formal)), None)
        self.function(function.name, function.parameters, r.chance(40), 0, prototyped)
        self.defined.append(function)

    def write(self, size):
        while self.text.varno_size < size or self.prototypes:
            self.global_function()
        return self.text


def million_functions(count):
    for i in range(1, count + 1):
        yield '$PUBLIC $FUNC f%d() { $SAY("x"); } f%d;\n' % (i, i)


# The broken functions of the checking benchmark, each with one error of a kind
# that varno explains: a misspelled parameter, a system function in the wrong
# case, a misspelled earlier function, a ";" missing at a line end, "=" for
# "==", a string left open and a parameter of the wrong type. Every other one is
# sound and calls the function before it, which failed and still defines its
# name.
BROKEN_BODIES = [
    '  $SAY(nmae + "!");',
    '  $say(name);',
    '  f%(previous)dx(name);',
    '  $SAY(name)\n  $SAY("again");',
    '  $IF (name = "x") {\n    $SAY(name);\n  }',
    '  $SAY("open);',
    '  $InvokeSpellOnTarget(name, "spell");',
]


def broken_functions(count):
    for i in range(1, count + 1):
        if i % 2 == 0:
            body = '  f%d("x");' % (i - 1)
        else:
            body = BROKEN_BODIES[(i // 2) % len(BROKEN_BODIES)] % {"previous": max(i - 2, 1)}
        yield '$FUNC f%d(name) {\n%s\n} f%d;\n' % (i, body, i)


def write_broken(stem, count):
    return write_lines(stem, broken_functions(count))


def write_pair(megabytes, stem, seed):
    """Writes stem.varno and stem.lua; returns their sizes."""
    text = Generator(seed).write(int(megabytes * MEGABYTE))
    with open(stem + ".varno", "w", encoding="ascii", newline="\n") as out:
        out.writelines(text.varno)
    with open(stem + ".lua", "w", encoding="ascii", newline="\n") as out:
        out.writelines(text.lua)
    return text.varno_size, text.lua_size


def write_lines(stem, lines):
    """Writes stem.varno; returns its size."""
    size = 0
    with open(stem + ".varno", "w", encoding="ascii", newline="\n") as out:
        for line in lines:
            out.write(line)
            size += len(line)
    return size


def write_million(stem, count=1000000):
    return write_lines(stem, million_functions(count))


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("megabytes", nargs="?", type=float,
                        help="size of the VARNO source in MB (10^6 bytes)")
    parser.add_argument("stem", help="path of the outputs without their extensions")
    parser.add_argument("--seed", type=int, default=DEFAULT_SEED)
    parser.add_argument("--million", action="store_true",
                        help="write a million small public functions instead")
    parser.add_argument("--broken", type=int, metavar="COUNT",
                        help="write COUNT functions, every other one broken, instead")
    args = parser.parse_args()
    if args.broken:
        size = write_broken(args.stem, args.broken)
        print("%s.varno: %d bytes" % (args.stem, size))
        return 0
    if args.million:
        size = write_million(args.stem)
        print("%s.varno: %d bytes" % (args.stem, size))
        return 0
    if args.megabytes is None:
        parser.error("give the size in MB, or --million")
    varno_size, lua_size = write_pair(args.megabytes, args.stem, args.seed)
    ratio = lua_size / varno_size
    print("%s.varno: %d bytes, %s.lua: %d bytes, lua/varno %.3f"
          % (args.stem, varno_size, args.stem, lua_size, ratio))
    if abs(ratio - 1) > MAX_SIZE_RATIO_DRIFT:
        print("the Lua twin differs in size by more than 5%", file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
