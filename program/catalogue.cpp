/*
 * Holds the constant table of system functions and answers three requests about it: the whole
 * table as a span, a row by name and a row by sub-op. The first search of either kind builds one
 * CatalogueIndex, which both kinds then share and which is not changed afterwards. A name passes a
 * check of its first character, then a hash search; a sub-op is a plain array position. The
 * indexes hold pointers into the table rather than copies, so a row found either way is the very
 * element seen through the span. A search that finds nothing gives nullptr.
 */
#include "program/catalogue.h"

#include <algorithm>
#include <array>
#include <vector>

#include "program/open_hash_table.h"

namespace solvane {

namespace {

// The rows in table order: name, parameter count, sub-op, result type and the
// types of the parameters in source order (String where none is given).
constexpr std::array<SystemFunction, kCatalogueSize> kRows = {{
    {"$LISTEN", 0, 4, kTypeString, {}},
    {"$DEBUG", 1, 19, kTypeString, {}},
    {"$DebugWrite", 1, 377, kTypeString, {}},
    {"$PLUS", 2, 189, kTypeString, {}},
    {"$MINUS", 2, 190, kTypeString, {}},
    {"$TIMES", 2, 20, kTypeString, {}},
    {"$DIV", 2, 191, kTypeString, {}},
    {"$MOD", 2, 192, kTypeString, {}},
    {"$EQUAL", 2, 193, kTypeString, {}},
    {"$LESS", 2, 194, kTypeString, {}},
    {"$GREATER", 2, 195, kTypeString, {}},
    {"$TESTKEY", 1, 6, kTypeString, {}},
    {"$SAY", 1, 7, kTypeString, {}},
    {"$NUMERIC", 1, 8, kTypeString, {}},
    {"$LISTENTEXT", 0, 5, kTypeString, {}},
    {"$RANDOM", 1, 16, kTypeString, {}},
    {"$GREP", 2, 15, kTypeString, {}},
    {"$WIGGLE", 1, 394, kTypeString, {}},
    {"$SET_GLOBAL_ASL", 2, 21, kTypeString, {}},
    {"$GET_GLOBAL_ASL", 1, 22, kTypeString, {}},
    {"$NOT", 1, 23, kTypeString, {}},
    {"$DelimitedStringCount", 1, 343, kTypeString, {}},
    {"$DelimitedStringSubstring", 2, 344, kTypeString, {}},
    {"$LENGTH", 1, 24, kTypeString, {}},
    {"$SET_CHAR_ASL", 3, 25, kTypeString, {}},
    {"$PARTYSIZE", 0, 26, kTypeString, {}},
    {"$GET_CHAR_SEX", 1, 27, kTypeString, {}},
    {"$SET_CHAR_SEX", 2, 383, kTypeString, {}},
    {"$GET_CHAR_ASL", 2, 28, kTypeString, {}},
    {"$IF_CHAR_ASL", 2, 340, kTypeString, {}},
    {"$GET_CHAR_NAME", 1, 29, kTypeString, {}},
    {"$SET_LEVEL_STATS_ASL", 3, 332, kTypeString, {}},
    {"$DELETE_LEVEL_STATS_ASL", 2, 333, kTypeString, {}},
    {"$SET_PARTY_ASL", 2, 35, kTypeString, {}},
    {"$GET_PARTY_ASL", 1, 36, kTypeString, {}},
    {"$IF_PARTY_ASL", 1, 37, kTypeString, {}},
    {"$DELETE_PARTY_ASL", 1, 38, kTypeString, {}},
    {"$SMALL_PICTURE", 1, 39, kTypeString, {}},
    {"$SET_QUEST", 2, 40, kTypeString, {}},
    {"$GET_CHAR_AC", 1, 41, kTypeString, {}},
    {"$SET_CHAR_AC", 2, 42, kTypeString, {}},
    {"$GET_CHAR_HITPOINTS", 1, 43, kTypeString, {}},
    {"$SET_CHAR_HITPOINTS", 2, 44, kTypeString, {}},
    {"$GET_CHAR_MAXHITPOINTS", 1, 177, kTypeString, {}},
    {"$SET_CHAR_MAXHITPOINTS", 2, 178, kTypeString, {}},
    {"$GET_CHAR_THAC0", 1, 45, kTypeString, {}},
    {"$SET_CHAR_THAC0", 2, 46, kTypeString, {}},
    {"$GET_CHAR_RDYTOTRAIN", 1, 47, kTypeString, {}},
    {"$SET_CHAR_RDYTOTRAIN", 2, 48, kTypeString, {}},
    {"$GET_CHAR_Exp", 2, 363, kTypeString, {}},
    {"$SET_CHAR_Exp", 3, 364, kTypeString, {}},
    {"$GET_CHAR_CLERICEXP", 1, 49, kTypeString, {}},
    {"$SET_CHAR_CLERICEXP", 2, 50, kTypeString, {}},
    {"$GET_CHAR_MAGICUSEREXP", 1, 51, kTypeString, {}},
    {"$SET_CHAR_MAGICUSEREXP", 2, 52, kTypeString, {}},
    {"$GET_CHAR_FIGHTEREXP", 1, 53, kTypeString, {}},
    {"$SET_CHAR_FIGHTEREXP", 2, 54, kTypeString, {}},
    {"$GET_CHAR_RANGEREXP", 1, 55, kTypeString, {}},
    {"$SET_CHAR_RANGEREXP", 2, 56, kTypeString, {}},
    {"$GET_CHAR_THIEFEXP", 1, 57, kTypeString, {}},
    {"$SET_CHAR_THIEFEXP", 2, 58, kTypeString, {}},
    {"$GET_CHAR_DRUIDEXP", 1, 59, kTypeString, {}},
    {"$SET_CHAR_DRUIDEXP", 2, 60, kTypeString, {}},
    {"$GET_CHAR_PALADINEXP", 1, 61, kTypeString, {}},
    {"$SET_CHAR_PALADINEXP", 2, 62, kTypeString, {}},
    {"$GET_CHAR_AGE", 1, 63, kTypeString, {}},
    {"$SET_CHAR_AGE", 2, 64, kTypeString, {}},
    {"$GET_CHAR_MAXAGE", 1, 65, kTypeString, {}},
    {"$SET_CHAR_MAXAGE", 2, 66, kTypeString, {}},
    {"$GET_CHAR_MAXMOVE", 1, 67, kTypeString, {}},
    {"$SET_CHAR_MAXMOVE", 2, 68, kTypeString, {}},
    {"$GET_CHAR_STR", 1, 69, kTypeString, {}},
    {"$SET_CHAR_STR", 2, 70, kTypeString, {}},
    {"$GET_CHAR_STRMOD", 1, 71, kTypeString, {}},
    {"$SET_CHAR_STRMOD", 2, 72, kTypeString, {}},
    {"$GET_CHAR_INT", 1, 73, kTypeString, {}},
    {"$SET_CHAR_INT", 2, 74, kTypeString, {}},
    {"$GET_CHAR_WIS", 1, 75, kTypeString, {}},
    {"$SET_CHAR_WIS", 2, 76, kTypeString, {}},
    {"$GET_CHAR_DEX", 1, 77, kTypeString, {}},
    {"$SET_CHAR_DEX", 2, 78, kTypeString, {}},
    {"$GET_CHAR_CON", 1, 79, kTypeString, {}},
    {"$SET_CHAR_CON", 2, 80, kTypeString, {}},
    {"$GET_CHAR_CHA", 1, 81, kTypeString, {}},
    {"$SET_CHAR_CHA", 2, 82, kTypeString, {}},
    {"$GET_CHAR_MAXENC", 1, 83, kTypeString, {}},
    {"$SET_CHAR_MAXENC", 2, 84, kTypeString, {}},
    {"$GET_CHAR_ENC", 1, 85, kTypeString, {}},
    {"$GET_CHAR_GENDER", 1, 86, kTypeString, {}},
    {"$SET_CHAR_GENDER", 2, 87, kTypeString, {}},
    {"$GET_CHAR_CLASS", 1, 88, kTypeString, {}},
    {"$SET_CHAR_CLASS", 2, 89, kTypeString, {}},
    {"$GET_CHAR_ALIGNMENT", 1, 90, kTypeString, {}},
    {"$SET_CHAR_ALIGNMENT", 2, 91, kTypeString, {}},
    {"$GET_CHAR_STATUS", 1, 92, kTypeString, {}},
    {"$SET_CHAR_STATUS", 2, 93, kTypeString, {}},
    {"$GET_CHAR_UNDEAD", 1, 94, kTypeString, {}},
    {"$SET_CHAR_UNDEAD", 2, 95, kTypeString, {}},
    {"$GET_CHAR_SIZE", 1, 96, kTypeString, {}},
    {"$SET_CHAR_SIZE", 2, 97, kTypeString, {}},
    {"$GET_CHAR_MAGICRESIST", 1, 98, kTypeString, {}},
    {"$SET_CHAR_MAGICRESIST", 2, 99, kTypeString, {}},
    {"$GET_CHAR_SAVEVSPPDM", 1, 100, kTypeString, {}},
    {"$SET_CHAR_SAVEVSPPDM", 2, 101, kTypeString, {}},
    {"$GET_CHAR_SAVEVSPP", 1, 102, kTypeString, {}},
    {"$SET_CHAR_SAVEVSPP", 2, 103, kTypeString, {}},
    {"$GET_CHAR_SAVEVSRSW", 1, 104, kTypeString, {}},
    {"$SET_CHAR_SAVEVSRSW", 2, 105, kTypeString, {}},
    {"$GET_CHAR_SAVEVSBR", 1, 106, kTypeString, {}},
    {"$SET_CHAR_SAVEVSBR", 2, 107, kTypeString, {}},
    {"$GET_CHAR_SAVEVSSP", 1, 108, kTypeString, {}},
    {"$SET_CHAR_SAVEVSSP", 2, 109, kTypeString, {}},
    {"$GET_CHAR_Lvl", 2, 365, kTypeString, {}},
    {"$SET_CHAR_Lvl", 3, 366, kTypeString, {}},
    {"$GET_CHAR_CLERICLVL", 1, 110, kTypeString, {}},
    {"$GET_CHAR_FIGHTERLVL", 1, 111, kTypeString, {}},
    {"$GET_CHAR_RANGERLVL", 1, 112, kTypeString, {}},
    {"$GET_CHAR_DRUIDLVL", 1, 113, kTypeString, {}},
    {"$GET_CHAR_PALADINLVL", 1, 114, kTypeString, {}},
    {"$GET_CHAR_THIEFLVL", 1, 115, kTypeString, {}},
    {"$GET_CHAR_MAGICUSERLVL", 1, 116, kTypeString, {}},
    {"$SET_CHAR_CLERICLVL", 2, 346, kTypeString, {}},
    {"$SET_CHAR_FIGHTERLVL", 2, 347, kTypeString, {}},
    {"$SET_CHAR_RANGERLVL", 2, 348, kTypeString, {}},
    {"$SET_CHAR_DRUIDLVL", 2, 349, kTypeString, {}},
    {"$SET_CHAR_PALADINLVL", 2, 350, kTypeString, {}},
    {"$SET_CHAR_THIEFLVL", 2, 351, kTypeString, {}},
    {"$SET_CHAR_MAGICUSERLVL", 2, 362, kTypeString, {}},
    {"$SET_CHAR_CLERICPREVLVL", 1, 117, kTypeString, {}},
    {"$GET_CHAR_FIGHTERPREVLVL", 1, 118, kTypeString, {}},
    {"$GET_CHAR_RANGERPREVLVL", 1, 119, kTypeString, {}},
    {"$GET_CHAR_DRUIDPREVLVL", 1, 120, kTypeString, {}},
    {"$GET_CHAR_PALADINPREVLVL", 1, 121, kTypeString, {}},
    {"$GET_CHAR_THIEFPREVLVL", 1, 122, kTypeString, {}},
    {"$GET_CHAR_MAGUSERPREVLVL", 1, 123, kTypeString, {}},
    {"$GET_CHAR_CLERICPDLVL", 1, 124, kTypeString, {}},
    {"$GET_CHAR_FIGHTERPDLVL", 1, 125, kTypeString, {}},
    {"$GET_CHAR_RANGERPDLVL", 1, 126, kTypeString, {}},
    {"$GET_CHAR_DRUIDPDLVL", 1, 127, kTypeString, {}},
    {"$GET_CHAR_PALADINPDLVL", 1, 128, kTypeString, {}},
    {"$GET_CHAR_THIEFPDLVL", 1, 129, kTypeString, {}},
    {"$GET_CHAR_MAGUSERPDLVL", 1, 130, kTypeString, {}},
    {"$GET_CHAR_NBRHITDICE", 1, 131, kTypeString, {}},
    {"$GET_CHAR_NBRATTACKS", 1, 132, kTypeString, {}},
    {"$GET_CHAR_MORALE", 1, 133, kTypeString, {}},
    {"$SET_CHAR_MORALE", 2, 134, kTypeString, {}},
    {"$GET_CHAR_OPENDOORS", 1, 135, kTypeString, {}},
    {"$SET_CHAR_OPENDOORS", 2, 136, kTypeString, {}},
    {"$GET_CHAR_OPENMAGICDOORS", 1, 137, kTypeString, {}},
    {"$SET_CHAR_OPENMAGICDOORS", 2, 138, kTypeString, {}},
    {"$GET_CHAR_BENDLIFT", 1, 139, kTypeString, {}},
    {"$SET_CHAR_BENDLIFT", 2, 140, kTypeString, {}},
    {"$GET_CHAR_PICKPOCKETS", 1, 141, kTypeString, {}},
    {"$SET_CHAR_PICKPOCKETS", 2, 142, kTypeString, {}},
    {"$GET_CHAR_OPENLOCKS", 1, 143, kTypeString, {}},
    {"$SET_CHAR_OPENLOCKS", 2, 144, kTypeString, {}},
    {"$GET_CHAR_FINDTRAPS", 1, 145, kTypeString, {}},
    {"$SET_CHAR_FINDTRAPS", 2, 146, kTypeString, {}},
    {"$GET_CHAR_MOVESILENT", 1, 147, kTypeString, {}},
    {"$SET_CHAR_MOVESILENT", 2, 148, kTypeString, {}},
    {"$GET_CHAR_HIDESHADOWS", 1, 149, kTypeString, {}},
    {"$SET_CHAR_HIDESHADOWS", 2, 150, kTypeString, {}},
    {"$GET_CHAR_HEARNOISE", 1, 151, kTypeString, {}},
    {"$SET_CHAR_HEARNOISE", 2, 152, kTypeString, {}},
    {"$GET_CHAR_CLIMBWALLS", 1, 153, kTypeString, {}},
    {"$SET_CHAR_CLIMBWALLS", 2, 154, kTypeString, {}},
    {"$GET_CHAR_READLANG", 1, 155, kTypeString, {}},
    {"$SET_CHAR_READLANG", 2, 156, kTypeString, {}},
    {"$GET_PARTY_FACING", 0, 158, kTypeString, {}},
    {"$SET_PARTY_FACING", 1, 159, kTypeString, {}},
    {"$GET_PARTY_DAYS", 0, 160, kTypeString, {}},
    {"$SET_PARTY_DAYS", 1, 161, kTypeString, {}},
    {"$GET_PARTY_HOURS", 0, 162, kTypeString, {}},
    {"$SET_PARTY_HOURS", 1, 163, kTypeString, {}},
    {"$GET_PARTY_MINUTES", 0, 164, kTypeString, {}},
    {"$SET_PARTY_MINUTES", 1, 165, kTypeString, {}},
    {"$GET_PARTY_ACTIVECHAR", 0, 166, kTypeString, {}},
    {"$SET_PARTY_ACTIVECHAR", 1, 167, kTypeString, {}},
    {"$GET_GAME_CURRLEVEL", 0, 168, kTypeString, {}},
    {"$GET_GAME_VERSION", 0, 169, kTypeString, {}},
    {"$Myself", 0, 170, kTypeActor, {}},
    {"$Gender", 1, 171, kTypeString, {kTypeActor}},
    {"$Name", 1, 197, kTypeActor, {}},
    {"$Class", 1, 199, kTypeString, {kTypeActor}},
    {"$Race", 1, 200, kTypeString, {kTypeActor}},
    {"$Item", 0, 336, kTypeItem, {}},
    {"$Spell", 0, 371, kTypeUnnamed, {}},
    {"$Target", 0, 198, kTypeActor, {}},
    {"$Attacker", 0, 387, kTypeString, {}},
    {"$Combatant", 0, 388, kTypeString, {}},
    {"$NextCreatureIndex", 2, 373, kTypeString, {}},
    {"$Status", 1, 201, kTypeString, {kTypeActor}},
    {"$Alignment", 1, 202, kTypeString, {kTypeActor}},
    {"$AlignmentGood", 1, 203, kTypeString, {kTypeActor}},
    {"$AlignmentEvil", 1, 204, kTypeString, {kTypeActor}},
    {"$AlignmentLawful", 1, 205, kTypeString, {kTypeActor}},
    {"$AlignmentNeutral", 1, 206, kTypeString, {kTypeActor}},
    {"$AlignmentChaotic", 1, 207, kTypeString, {kTypeActor}},
    {"$HitPoints", 1, 208, kTypeString, {kTypeActor}},
    {"$InParty", 1, 209, kTypeString, {kTypeActor}},
    {"$SaveVsSpell", 1, 210, kTypeString, {kTypeActor}},
    {"$SaveVsBreathWeapon", 1, 211, kTypeString, {kTypeActor}},
    {"$SaveVsRodStaffWand", 1, 212, kTypeString, {kTypeActor}},
    {"$SaveVsPetPoly", 1, 213, kTypeString, {kTypeActor}},
    {"$SaveVsParPoiDM", 1, 214, kTypeString, {kTypeActor}},
    {"$IsUndead", 1, 215, kTypeString, {kTypeActor}},
    {"$MIDDLE", 3, 219, kTypeString, {}},
    {"$GET_CHAR_DETECTMAGIC", 1, 258, kTypeString, {}},
    {"$SET_CHAR_DETECTMAGIC", 2, 259, kTypeString, {}},
    {"$IndexOf", 1, 260, kTypeString, {kTypeActor}},
    {"$GET_CHAR_TYPE", 1, 263, kTypeString, {}},
    {"$COINNAME", 1, 266, kTypeString, {}},
    {"$COINCOUNT", 2, 267, kTypeString, {}},
    {"$COINRATE", 1, 268, kTypeString, {}},
    {"$GET_PARTY_MONEYAVAILABLE", 1, 269, kTypeString, {}},
    {"$GET_VAULT_MONEYAVAILABLE", 1, 270, kTypeString, {}},
    {"$LAST_ATTACKER_OF", 1, 271, kTypeActor, {kTypeActor}},
    {"$LAST_HITTER_OF", 0, 272, kTypeString, {}},
    {"$LAST_TARGETER_OF", 0, 273, kTypeString, {}},
    {"$LEAST_DAMAGED_FRIENDLY", 0, 274, kTypeActor, {}},
    {"$MOST_DAMAGED_FRIENDLY", 0, 275, kTypeActor, {}},
    {"$NEAREST_TO", 1, 276, kTypeActor, {kTypeActor}},
    {"$NEAREST_ENEMY_TO", 1, 277, kTypeActor, {kTypeActor}},
    {"$LEAST_DAMAGED_ENEMY", 0, 278, kTypeActor, {}},
    {"$MOST_DAMAGED_ENEMY", 0, 279, kTypeActor, {}},
    {"$IS_AFFECTED_BY_SPELL", 2, 280, kTypeString, {kTypeActor}},
    {"$IS_AFFECTED_BY_SPELL_ATTR", 2, 281, kTypeString, {kTypeActor}},
    {"$CURR_CHANGE_BY_VAL", 0, 282, kTypeString, {}},
    {"$GET_ISMAMMAL", 1, 287, kTypeString, {kTypeActor}},
    {"$GET_ISANIMAL", 1, 288, kTypeString, {kTypeActor}},
    {"$GET_ISSNAKE", 1, 289, kTypeString, {kTypeActor}},
    {"$GET_ISGIANT", 1, 290, kTypeString, {kTypeActor}},
    {"$GET_ISALWAYSLARGE", 1, 291, kTypeString, {kTypeActor}},
    {"$GET_HASDWARFACPENALTY", 1, 292, kTypeString, {kTypeActor}},
    {"$GET_HASGNOMEACPENALTY", 1, 293, kTypeString, {kTypeActor}},
    {"$GET_HASDWARFTHAC0PENALTY", 1, 294, kTypeString, {kTypeActor}},
    {"$GET_HASGNOMETHAC0PENALTY", 1, 295, kTypeString, {kTypeActor}},
    {"$GET_HASRANGERDMGPENALTY", 1, 296, kTypeString, {kTypeActor}},
    {"$GET_HASPOISONIMMUNITY", 1, 297, kTypeString, {kTypeActor}},
    {"$GET_HASDEATHIMMUNITY", 1, 298, kTypeString, {kTypeActor}},
    {"$GET_HASCONFUSIONIMMUNITY", 1, 299, kTypeString, {kTypeActor}},
    {"$GET_HASVORPALIMMUNITY", 1, 300, kTypeString, {kTypeActor}},
    {"$GET_CANBEHELDORCHARMED", 1, 301, kTypeString, {kTypeActor}},
    {"$GET_AFFECTEDBYDISPELEVIL", 1, 302, kTypeString, {kTypeActor}},
    {"$GIVE_CHAR_ITEM", 2, 307, kTypeString, {kTypeActor}},
    {"$TAKE_CHAR_ITEM", 2, 308, kTypeString, {kTypeActor}},
    {"$LOGIC_BLOCK_VALUE", 1, 315, kTypeString, {}},
    {"$GET_CHAR_DAMAGEBONUS", 1, 316, kTypeString, {}},
    {"$SET_CHAR_DAMAGEBONUS", 2, 317, kTypeString, {}},
    {"$GET_CHAR_HITBONUS", 1, 318, kTypeString, {}},
    {"$SET_CHAR_HITBONUS", 2, 319, kTypeString, {}},
    {"$CHAR_REMOVEALLSPELLS", 2, 324, kTypeString, {kTypeActor}},
    {"$TargetIndex", 0, 325, kTypeString, {}},
    {"$MyIndex", 0, 326, kTypeString, {}},
    {"$InvokeSpellOnTarget", 2, 327, kTypeString, {kTypeActor}},
    {"$InvokeSpellOnTargetAs", 3, 328, kTypeString, {kTypeActor, kTypeString, kTypeActor}},
    {"$AddCombatant", 2, 342, kTypeString, {}},
    {"$CHAR_REMOVESPELL", 2, 329, kTypeString, {kTypeActor}},
    {"$CHAR_DISPELMAGIC", 2, 330, kTypeString, {kTypeActor}},
    {"$CHAR_REMOVEALLITEMCURSE", 1, 331, kTypeString, {kTypeActor}},
    {"$GET_CHAR_SA", 2, 385, kTypeString, {}},
    {"$SET_CHAR_SA", 3, 335, kTypeString, {}},
    {"$GET_COMBATANT_SA", 2, 384, kTypeString, {}},
    {"$SET_COMBATANT_SA", 3, 359, kTypeString, {}},
    {"$GET_ITEM_SA", 2, 337, kTypeString, {kTypeItem}},
    {"$GET_SPELL_Level", 1, 372, kTypeString, {kTypeUnnamed}},
    {"$GET_SPELL_CanBeDispelled", 1, 379, kTypeString, {kTypeUnnamed}},
    {"$SA_ITEM_GET", 1, 345, kTypeString, {}},
    {"$SA_ATTACKER_GET", 1, 352, kTypeString, {}},
    {"$SA_TARGET_GET", 1, 353, kTypeString, {}},
    {"$SA_CLASS_GET", 1, 354, kTypeString, {}},
    {"$SA_SPELL_GET", 1, 355, kTypeString, {}},
    {"$SA_CHARACTER_GET", 1, 356, kTypeString, {}},
    {"$SA_CHARACTER_SET", 2, 401, kTypeString, {}},
    {"$SA_COMBATANT_GET", 1, 368, kTypeString, {}},
    {"$SA_COMBATANT_SET", 2, 369, kTypeString, {}},
    {"$SA_COMBATANT_DELETE", 1, 370, kTypeString, {}},
    {"$SA_CHARACTER_DELETE", 1, 381, kTypeString, {}},
    {"$SA_SPELL_DELETE", 1, 382, kTypeString, {}},
    {"$GET_HOOK_PARAM", 1, 338, kTypeString, {}},
    {"$SET_HOOK_PARAM", 2, 374, kTypeString, {}},
    {"$GET_CHAR_Ready", 2, 339, kTypeString, {kTypeActor}},
    {"$SET_CHAR_Ready", 3, 341, kTypeString, {kTypeActor}},
    {"$SA_PARAM_GET", 0, 357, kTypeString, {}},
    {"$SA_PARAM_SET", 1, 358, kTypeString, {}},
    {"$SA_SA_GET", 0, 360, kTypeString, {}},
    {"$SA_REMOVE", 0, 361, kTypeString, {}},
    {"$RUN_CHAR_SCRIPTS", 2, 375, kTypeString, {}},
    {"$VisualDistance", 2, 376, kTypeString, {}},
    {"$TeleportCombatant", 3, 386, kTypeString, {}},
    {"$CombatantLocation", 2, 389, kTypeString, {}},
    {"$IsLineOfSight", 5, 390, kTypeString, {}},
    {"$DialogSelect", 1, 391, kTypeString, {}},
    {"$DialogSet", 2, 392, kTypeString, {}},
    {"$DialogDisplay", 0, 393, kTypeString, {}},
    {"$DialogGet", 1, 400, kTypeString, {}},
    {"$SetFriendly", 2, 402, kTypeString, {}},
    {"$GetCombatRound", 0, 403, kTypeString, {}},
    {"$DAT_Baseclass_Experience", 2, 404, kTypeString, {}},
    {"$DAT_Baseclass_Level", 2, 405, kTypeString, {}},
    {"$ListAdjacentCombatants", 1, 367, kTypeString, {}},
    {"$ComputeAttackDamage", 2, 378, kTypeString, {}},
    {"$GET_SPELL_NAME", 1, 380, kTypeString, {kTypeUnnamed}},
}};

// Every system function's name begins with "$", so a name without it is no row
// and needs no search: each function that a source declares is looked up here.
constexpr char kSystemNameStart = '$';
// Checked while compiling, so a wrong row stops the build rather than going missing at run time.
// findByName turns away a name without the mark before it looks in the table. A row entered as
// LISTEN instead of $LISTEN would still be listed by catalogue() and found through its sub-op 4,
// yet a search for its name would give nullptr.
static_assert(
    [] {
      for (const SystemFunction& row : kRows) {
        if (row.name[0] != kSystemNameStart) return false;
      }
      return true;
    }(),
    "every row's name begins with the mark of a system function");

// Both searches are answered from indexes built once over the constant rows: the
// names in a hash table, the sub-ops, which are small numbers, in an array. The
// sub-op index keeps the first row in table order for each sub-op.
class CatalogueIndex {
  struct NameSlots {
    using Slot = const SystemFunction*;
    // Must agree with the hashes that the constructor and findByName compute: all three apply
    // hashText to the whole name, mark included. If one of them skipped the mark, a row could sit
    // where the search does not look.
    static uint64_t hashOf(Slot row) { return hashText(row->name); }
    static constexpr std::size_t kMaxLoadPercent = 75;
  };
  // Makes the equality test that goes with a hash, since different names may share a hash value.
  // Building and searching use the same test, so they agree on which names are equal.
  static auto sameName(std::string_view name) {
    // The view is captured by value because `name` is a parameter that is gone once this function
    // returns; a capture by reference would dangle. Only the view is copied, not the text, which
    // must live as long as the lambda. Both callers use the lambda within a single expression,
    // while the text still exists.
    return [name](const SystemFunction* row) { return row->name == name; };
  }

 public:
  // Goes over the rows twice. The first pass fills the name table and finds the largest sub-op;
  // the second fills the sub-op array, which can be given its size only when that number is known.
  CatalogueIndex() {
    uint32_t largestSubOp = 0;
    for (const SystemFunction& row : kRows) {
      const std::string_view name = row.name;
      const uint64_t hash = hashText(name);
      auto [slot, found] = byName_.insert(hash, sameName(name));
      // Only a new name takes the row, so if two rows shared a name the first in table order would
      // be kept, the same rule as for sub-ops. The assignment is also what fills the slot: without
      // it the name would lead to no row.
      if (!found) slot = &row;
      // Reaches 405 with the present rows, from $DAT_Baseclass_Level. The rows are not sorted by
      // sub-op, and the last one has only 380, so the maximum has to be taken over the whole
      // table. The cast gives both arguments of std::max one type, which its template needs.
      largestSubOp = std::max(largestSubOp, static_cast<uint32_t>(row.subOp));
    }
    // One more than the largest, so that the largest is itself a valid position: 405 gives 406
    // entries, 0 to 405. resize sets each new pointer to nullptr, and the pass below relies on
    // that to tell a free entry from one already taken.
    bySubOp_.resize(largestSubOp + 1);
    for (const SystemFunction& row : kRows) {
      // A reference to the entry, not a copy of the pointer, so that the assignment below changes
      // the array. The position is in range because the first pass counted this same row when it
      // took the maximum.
      const SystemFunction*& first = bySubOp_[static_cast<uint32_t>(row.subOp)];
      // An entry already set is left alone; without the test the last row with a shared sub-op
      // would win instead of the first. Numbers that no row uses, such as 0 to 3, keep nullptr.
      if (first == nullptr) first = &row;
    }
  }

  // The mark is part of the key: $LISTEN finds the row with sub-op 4, while LISTEN is turned away
  // before anything is hashed. A name with the mark but without a row, such as $LISTE, goes
  // through the hash search and ends in nullptr as well.
  const SystemFunction* findByName(std::string_view name) const {
    // The empty test has to come first, because front() on an empty string_view is undefined. The
    // shortcut is correct only because of the static_assert over kRows: to admit a name with
    // another first character, this line and that check would have to change together.
    if (name.empty() || name.front() != kSystemNameStart) return nullptr;
    const NameSlots::Slot* slot = byName_.find(hashText(name), sameName(name));
    // The search yields the address of a slot, so it is followed once to reach the row. The caller
    // gets a pointer into kRows and nothing that belongs to the hash table.
    return slot == nullptr ? nullptr : *slot;
  }

  // Defined for every 32-bit value. With the present rows, 377 gives $DebugWrite, 406 lies past
  // the end, and 0 falls on an entry that no row has filled. The last two both give nullptr, so a
  // caller cannot tell a gap from a number that is too large.
  const SystemFunction* findBySubOp(uint32_t subOp) const {
    return subOp < bySubOp_.size() ? bySubOp_[subOp] : nullptr;
  }

 private:
  OpenHashTable<NameSlots> byName_;
  // Indexed by sub-op, with nullptr in the gaps. Its size follows the largest sub-op and not the
  // number of rows, so a new row with sub-op 100000 would stretch it to 100001 pointers.
  std::vector<const SystemFunction*> bySubOp_;
};

// Built on the first call rather than at program start, so a search made while other static
// objects are still being constructed finds it ready, and a run without a search does not pay for
// it. If several threads make the first call together, the language lets one run the constructor
// while the others wait.
const CatalogueIndex& catalogueIndex() {
  static const CatalogueIndex index;
  return index;
}

}  // namespace

// Views kRows itself, in table order, without building the index. The rows have static storage, so
// the span and the pointers that the searches return stay valid for the whole run. Because both
// refer to the same elements, subtracting catalogue().data() from a found row gives its position
// in the table: 1 for $DEBUG.
std::span<const SystemFunction> catalogue() {
  return kRows;
}

// The result points to the row's own data and not to `name`, so the caller may let its text go
// after the call. It must test for nullptr before using the row.
const SystemFunction* findSystemFunction(std::string_view name) {
  return catalogueIndex().findByName(name);
}

// Leads back from a number to its row: $LISTENTEXT has sub-op 5, and 5 gives $LISTENTEXT. The way
// back reaches the same row only while no earlier row has that sub-op, so a new row that reuses a
// number would be found by its name but not by its sub-op.
const SystemFunction* findSystemFunctionBySubOp(uint32_t subOp) {
  return catalogueIndex().findBySubOp(subOp);
}

}  // namespace solvane
