" Vim syntax file for VARNO scripts (*.varno).

if exists('b:current_syntax')
  finish
endif

" Names, keywords and texts are compared exactly.
syntax case match
" A name is "$", a letter or "_", then any of those, digits and "@", so that
" $IF_CHAR_ASL is not $IF and text@quote is one name.
syntax iskeyword $,@-@,48-57,65-90,95,97-122

syntax keyword varnoConditional $IF $ELSE $SWITCH $CASE $GCASE $DEFAULT $ENDSWITCH
syntax keyword varnoRepeat $WHILE
syntax keyword varnoStatement $BREAK $CONTINUE $RETURN $RESPOND
syntax keyword varnoDeclaration $FUNC $VAR
syntax keyword varnoStorageClass $PUBLIC
syntax keyword varnoBoolean true false

" The engine's built-in operations, exactly as the compiler's catalogue names them.
syntax keyword varnoSystemFunction $LISTEN $DEBUG $DebugWrite $PLUS $MINUS $TIMES $DIV $MOD $EQUAL
syntax keyword varnoSystemFunction $LESS $GREATER $TESTKEY $SAY $NUMERIC $LISTENTEXT $RANDOM $GREP
syntax keyword varnoSystemFunction $WIGGLE $SET_GLOBAL_ASL $GET_GLOBAL_ASL $NOT
syntax keyword varnoSystemFunction $DelimitedStringCount $DelimitedStringSubstring $LENGTH
syntax keyword varnoSystemFunction $SET_CHAR_ASL $PARTYSIZE $GET_CHAR_SEX $SET_CHAR_SEX
syntax keyword varnoSystemFunction $GET_CHAR_ASL $IF_CHAR_ASL $GET_CHAR_NAME $SET_LEVEL_STATS_ASL
syntax keyword varnoSystemFunction $DELETE_LEVEL_STATS_ASL $SET_PARTY_ASL $GET_PARTY_ASL
syntax keyword varnoSystemFunction $IF_PARTY_ASL $DELETE_PARTY_ASL $SMALL_PICTURE $SET_QUEST
syntax keyword varnoSystemFunction $GET_CHAR_AC $SET_CHAR_AC $GET_CHAR_HITPOINTS $SET_CHAR_HITPOINTS
syntax keyword varnoSystemFunction $GET_CHAR_MAXHITPOINTS $SET_CHAR_MAXHITPOINTS $GET_CHAR_THAC0
syntax keyword varnoSystemFunction $SET_CHAR_THAC0 $GET_CHAR_RDYTOTRAIN $SET_CHAR_RDYTOTRAIN
syntax keyword varnoSystemFunction $GET_CHAR_Exp $SET_CHAR_Exp $GET_CHAR_CLERICEXP
syntax keyword varnoSystemFunction $SET_CHAR_CLERICEXP $GET_CHAR_MAGICUSEREXP $SET_CHAR_MAGICUSEREXP
syntax keyword varnoSystemFunction $GET_CHAR_FIGHTEREXP $SET_CHAR_FIGHTEREXP $GET_CHAR_RANGEREXP
syntax keyword varnoSystemFunction $SET_CHAR_RANGEREXP $GET_CHAR_THIEFEXP $SET_CHAR_THIEFEXP
syntax keyword varnoSystemFunction $GET_CHAR_DRUIDEXP $SET_CHAR_DRUIDEXP $GET_CHAR_PALADINEXP
syntax keyword varnoSystemFunction $SET_CHAR_PALADINEXP $GET_CHAR_AGE $SET_CHAR_AGE $GET_CHAR_MAXAGE
syntax keyword varnoSystemFunction $SET_CHAR_MAXAGE $GET_CHAR_MAXMOVE $SET_CHAR_MAXMOVE
syntax keyword varnoSystemFunction $GET_CHAR_STR $SET_CHAR_STR $GET_CHAR_STRMOD $SET_CHAR_STRMOD
syntax keyword varnoSystemFunction $GET_CHAR_INT $SET_CHAR_INT $GET_CHAR_WIS $SET_CHAR_WIS
syntax keyword varnoSystemFunction $GET_CHAR_DEX $SET_CHAR_DEX $GET_CHAR_CON $SET_CHAR_CON
syntax keyword varnoSystemFunction $GET_CHAR_CHA $SET_CHAR_CHA $GET_CHAR_MAXENC $SET_CHAR_MAXENC
syntax keyword varnoSystemFunction $GET_CHAR_ENC $GET_CHAR_GENDER $SET_CHAR_GENDER $GET_CHAR_CLASS
syntax keyword varnoSystemFunction $SET_CHAR_CLASS $GET_CHAR_ALIGNMENT $SET_CHAR_ALIGNMENT
syntax keyword varnoSystemFunction $GET_CHAR_STATUS $SET_CHAR_STATUS $GET_CHAR_UNDEAD
syntax keyword varnoSystemFunction $SET_CHAR_UNDEAD $GET_CHAR_SIZE $SET_CHAR_SIZE
syntax keyword varnoSystemFunction $GET_CHAR_MAGICRESIST $SET_CHAR_MAGICRESIST $GET_CHAR_SAVEVSPPDM
syntax keyword varnoSystemFunction $SET_CHAR_SAVEVSPPDM $GET_CHAR_SAVEVSPP $SET_CHAR_SAVEVSPP
syntax keyword varnoSystemFunction $GET_CHAR_SAVEVSRSW $SET_CHAR_SAVEVSRSW $GET_CHAR_SAVEVSBR
syntax keyword varnoSystemFunction $SET_CHAR_SAVEVSBR $GET_CHAR_SAVEVSSP $SET_CHAR_SAVEVSSP
syntax keyword varnoSystemFunction $GET_CHAR_Lvl $SET_CHAR_Lvl $GET_CHAR_CLERICLVL
syntax keyword varnoSystemFunction $GET_CHAR_FIGHTERLVL $GET_CHAR_RANGERLVL $GET_CHAR_DRUIDLVL
syntax keyword varnoSystemFunction $GET_CHAR_PALADINLVL $GET_CHAR_THIEFLVL $GET_CHAR_MAGICUSERLVL
syntax keyword varnoSystemFunction $SET_CHAR_CLERICLVL $SET_CHAR_FIGHTERLVL $SET_CHAR_RANGERLVL
syntax keyword varnoSystemFunction $SET_CHAR_DRUIDLVL $SET_CHAR_PALADINLVL $SET_CHAR_THIEFLVL
syntax keyword varnoSystemFunction $SET_CHAR_MAGICUSERLVL $SET_CHAR_CLERICPREVLVL
syntax keyword varnoSystemFunction $GET_CHAR_FIGHTERPREVLVL $GET_CHAR_RANGERPREVLVL
syntax keyword varnoSystemFunction $GET_CHAR_DRUIDPREVLVL $GET_CHAR_PALADINPREVLVL
syntax keyword varnoSystemFunction $GET_CHAR_THIEFPREVLVL $GET_CHAR_MAGUSERPREVLVL
syntax keyword varnoSystemFunction $GET_CHAR_CLERICPDLVL $GET_CHAR_FIGHTERPDLVL
syntax keyword varnoSystemFunction $GET_CHAR_RANGERPDLVL $GET_CHAR_DRUIDPDLVL $GET_CHAR_PALADINPDLVL
syntax keyword varnoSystemFunction $GET_CHAR_THIEFPDLVL $GET_CHAR_MAGUSERPDLVL $GET_CHAR_NBRHITDICE
syntax keyword varnoSystemFunction $GET_CHAR_NBRATTACKS $GET_CHAR_MORALE $SET_CHAR_MORALE
syntax keyword varnoSystemFunction $GET_CHAR_OPENDOORS $SET_CHAR_OPENDOORS $GET_CHAR_OPENMAGICDOORS
syntax keyword varnoSystemFunction $SET_CHAR_OPENMAGICDOORS $GET_CHAR_BENDLIFT $SET_CHAR_BENDLIFT
syntax keyword varnoSystemFunction $GET_CHAR_PICKPOCKETS $SET_CHAR_PICKPOCKETS $GET_CHAR_OPENLOCKS
syntax keyword varnoSystemFunction $SET_CHAR_OPENLOCKS $GET_CHAR_FINDTRAPS $SET_CHAR_FINDTRAPS
syntax keyword varnoSystemFunction $GET_CHAR_MOVESILENT $SET_CHAR_MOVESILENT $GET_CHAR_HIDESHADOWS
syntax keyword varnoSystemFunction $SET_CHAR_HIDESHADOWS $GET_CHAR_HEARNOISE $SET_CHAR_HEARNOISE
syntax keyword varnoSystemFunction $GET_CHAR_CLIMBWALLS $SET_CHAR_CLIMBWALLS $GET_CHAR_READLANG
syntax keyword varnoSystemFunction $SET_CHAR_READLANG $GET_PARTY_FACING $SET_PARTY_FACING
syntax keyword varnoSystemFunction $GET_PARTY_DAYS $SET_PARTY_DAYS $GET_PARTY_HOURS $SET_PARTY_HOURS
syntax keyword varnoSystemFunction $GET_PARTY_MINUTES $SET_PARTY_MINUTES $GET_PARTY_ACTIVECHAR
syntax keyword varnoSystemFunction $SET_PARTY_ACTIVECHAR $GET_GAME_CURRLEVEL $GET_GAME_VERSION
syntax keyword varnoSystemFunction $Myself $Gender $Name $Class $Race $Item $Spell $Target $Attacker
syntax keyword varnoSystemFunction $Combatant $NextCreatureIndex $Status $Alignment $AlignmentGood
syntax keyword varnoSystemFunction $AlignmentEvil $AlignmentLawful $AlignmentNeutral
syntax keyword varnoSystemFunction $AlignmentChaotic $HitPoints $InParty $SaveVsSpell
syntax keyword varnoSystemFunction $SaveVsBreathWeapon $SaveVsRodStaffWand $SaveVsPetPoly
syntax keyword varnoSystemFunction $SaveVsParPoiDM $IsUndead $MIDDLE $GET_CHAR_DETECTMAGIC
syntax keyword varnoSystemFunction $SET_CHAR_DETECTMAGIC $IndexOf $GET_CHAR_TYPE $COINNAME
syntax keyword varnoSystemFunction $COINCOUNT $COINRATE $GET_PARTY_MONEYAVAILABLE
syntax keyword varnoSystemFunction $GET_VAULT_MONEYAVAILABLE $LAST_ATTACKER_OF $LAST_HITTER_OF
syntax keyword varnoSystemFunction $LAST_TARGETER_OF $LEAST_DAMAGED_FRIENDLY $MOST_DAMAGED_FRIENDLY
syntax keyword varnoSystemFunction $NEAREST_TO $NEAREST_ENEMY_TO $LEAST_DAMAGED_ENEMY
syntax keyword varnoSystemFunction $MOST_DAMAGED_ENEMY $IS_AFFECTED_BY_SPELL
syntax keyword varnoSystemFunction $IS_AFFECTED_BY_SPELL_ATTR $CURR_CHANGE_BY_VAL $GET_ISMAMMAL
syntax keyword varnoSystemFunction $GET_ISANIMAL $GET_ISSNAKE $GET_ISGIANT $GET_ISALWAYSLARGE
syntax keyword varnoSystemFunction $GET_HASDWARFACPENALTY $GET_HASGNOMEACPENALTY
syntax keyword varnoSystemFunction $GET_HASDWARFTHAC0PENALTY $GET_HASGNOMETHAC0PENALTY
syntax keyword varnoSystemFunction $GET_HASRANGERDMGPENALTY $GET_HASPOISONIMMUNITY
syntax keyword varnoSystemFunction $GET_HASDEATHIMMUNITY $GET_HASCONFUSIONIMMUNITY
syntax keyword varnoSystemFunction $GET_HASVORPALIMMUNITY $GET_CANBEHELDORCHARMED
syntax keyword varnoSystemFunction $GET_AFFECTEDBYDISPELEVIL $GIVE_CHAR_ITEM $TAKE_CHAR_ITEM
syntax keyword varnoSystemFunction $LOGIC_BLOCK_VALUE $GET_CHAR_DAMAGEBONUS $SET_CHAR_DAMAGEBONUS
syntax keyword varnoSystemFunction $GET_CHAR_HITBONUS $SET_CHAR_HITBONUS $CHAR_REMOVEALLSPELLS
syntax keyword varnoSystemFunction $TargetIndex $MyIndex $InvokeSpellOnTarget $InvokeSpellOnTargetAs
syntax keyword varnoSystemFunction $AddCombatant $CHAR_REMOVESPELL $CHAR_DISPELMAGIC
syntax keyword varnoSystemFunction $CHAR_REMOVEALLITEMCURSE $GET_CHAR_SA $SET_CHAR_SA
syntax keyword varnoSystemFunction $GET_COMBATANT_SA $SET_COMBATANT_SA $GET_ITEM_SA $GET_SPELL_Level
syntax keyword varnoSystemFunction $GET_SPELL_CanBeDispelled $SA_ITEM_GET $SA_ATTACKER_GET
syntax keyword varnoSystemFunction $SA_TARGET_GET $SA_CLASS_GET $SA_SPELL_GET $SA_CHARACTER_GET
syntax keyword varnoSystemFunction $SA_CHARACTER_SET $SA_COMBATANT_GET $SA_COMBATANT_SET
syntax keyword varnoSystemFunction $SA_COMBATANT_DELETE $SA_CHARACTER_DELETE $SA_SPELL_DELETE
syntax keyword varnoSystemFunction $GET_HOOK_PARAM $SET_HOOK_PARAM $GET_CHAR_Ready $SET_CHAR_Ready
syntax keyword varnoSystemFunction $SA_PARAM_GET $SA_PARAM_SET $SA_SA_GET $SA_REMOVE
syntax keyword varnoSystemFunction $RUN_CHAR_SCRIPTS $VisualDistance $TeleportCombatant
syntax keyword varnoSystemFunction $CombatantLocation $IsLineOfSight $DialogSelect $DialogSet
syntax keyword varnoSystemFunction $DialogDisplay $DialogGet $SetFriendly $GetCombatRound
syntax keyword varnoSystemFunction $DAT_Baseclass_Experience $DAT_Baseclass_Level
syntax keyword varnoSystemFunction $ListAdjacentCombatants $ComputeAttackDamage $GET_SPELL_NAME

" Without # these are no operator of the language; the rules below take the
" operators that begin with the same characters.
syntax match varnoOperatorError "[-*/%&^]"
syntax match varnoOperator "==\|!=\|<=\|>=\|||\|&&\|[<>+!|=]"
syntax match varnoNumericOperator "[=!<>]=#\|[<>+*/%|^&=-]#"

" A number ends where its digits do: 1abc is the number 1 and the name abc.
syntax match varnoNumber "\%([$A-Za-z0-9_@]\)\@<!\d\+"
syntax match varnoNumber "\%([$A-Za-z0-9_@]\)\@<!0[xX]\x*"

syntax match varnoFunctionName "\%(\$FUNC\s\+\)\@<=[$A-Za-z_][$A-Za-z0-9_@]*"
syntax match varnoFunctionName "\%(}\s*\)\@<=[$A-Za-z_][$A-Za-z0-9_@]*"

" The compiler skips any directive but #PUBLIC without a word.
syntax match varnoIgnoredDirective "#[$A-Za-z_][$A-Za-z0-9_@]*"
syntax match varnoDirective "#PUBLIC[$A-Za-z0-9_@]\@!"

" A literal cannot span lines; a backslash takes the next character with it.
syntax match varnoEscape "\\." contained
syntax region varnoString start=+"+ skip=+\\.+ end=+"+ end=+$+ oneline contains=varnoEscape

syntax keyword varnoTodo TODO FIXME XXX contained
syntax match varnoComment "//.*$" contains=varnoTodo,@Spell

highlight default link varnoConditional Conditional
highlight default link varnoRepeat Repeat
highlight default link varnoStatement Statement
highlight default link varnoDeclaration Keyword
highlight default link varnoStorageClass StorageClass
highlight default link varnoBoolean Boolean
highlight default link varnoSystemFunction Function
highlight default link varnoFunctionName Function
highlight default link varnoOperator Operator
highlight default link varnoNumericOperator Operator
highlight default link varnoOperatorError Error
highlight default link varnoNumber Number
highlight default link varnoDirective PreProc
highlight default link varnoIgnoredDirective Comment
highlight default link varnoString String
highlight default link varnoEscape SpecialChar
highlight default link varnoTodo Todo
highlight default link varnoComment Comment

let b:current_syntax = 'varno'
