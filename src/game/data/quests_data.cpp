/*
 * Holds the factions, reputation ranks, quest givers, quests and faction shops as constant tables,
 * with lookups by id and the rules that read them. Small constexpr builders make the objective of
 * each quest row, and rows refer to other tables by id text alone: givers and talk targets to
 * kNpcs, reputation rewards to kFactions. The compiler does not check these links, so a misspelt
 * id only shows up at lookup. rank_index and faction_shop also depend on the row order of their
 * tables. The data is static and read-only, so returned pointers and spans stay valid for the
 * whole run.
 */
#include "game/data/quests_data.h"

#include "game/data/experience.h"
#include "game/data/table.h"
#include "game/data/text_format.h"

namespace vo::data {
namespace {

// These ids are the keys by which kNpcs, the reputation rewards in kQuests and kShop name a
// faction. They repeat the text, so renaming a faction id means changing all of those rows as
// well.
constexpr FactionDef kFactions[] = {
    {"valmont", "Valmont", "Cavaleiros e cidades de pedra."},
    {"sylvar", "Sylvar", "Arqueiros e druidas das florestas."},
    {"khazrun", "Khazrun", "Anões ferreiros das terras de rocha."},
};

// Each number is the lowest reputation that holds the rank, inclusive. The thresholds have to rise
// from row to row, because rank_index keeps the last one that is met, and the lowest rank has to
// stay first, because index 0 is also the answer when no threshold is met. A rank inserted in the
// middle shifts the index of each rank after it, which matters to code that keeps or compares such
// indexes.
constexpr RankDef kRanks[] = {
    {0, "Neutro"}, {300, "Amigável"}, {1000, "Honrado"}, {2500, "Reverenciado"}, {5000, "Exaltado"}};

// id, name, faction, greeting, region of its post (empty: capital square or outpost), outpost
constexpr NpcDef kNpcs[] = {
    {"elara", "Capitã Elara", "valmont", "Os campos precisam de espadas, herói. Valmont paga bem a quem luta por ela.", "", false},
    {"lyra", "Lyra, Mercadora Élfica", "sylvar", "Bem-vindo ao posto de Sylvar. A floresta lembra de quem a protege.", "", true},
    {"durga", "Durga, Emissária de Khazrun", "khazrun", "Khazrun não esquece um favor. Nem uma dívida.", "", false},
    {"morra", "Morra, Bruxa do Brejo", "sylvar", "Hehe... o brejo me contou que você viria. Cuidado onde pisa.", "pantano", false},
    {"bjorn", "Bjorn, Batedor das Neves", "khazrun", "Está frio demais para conversa longa. Tem trabalho nos picos, se você aguentar.", "picos", false},
    {"kofi", "Kofi, Guia das Planícies", "valmont", "As planícies são generosas, mas os leões cobram pedágio. Sente-se, viajante.", "savana", false},
    {"zahra", "Zahra, Nômade das Areias", "valmont", "A areia apaga todos os rastros. Menos os de quem anda comigo.", "deserto", false},
    {"ingrid", "Ingrid, Caçadora do Gelo", "khazrun", "O gelo não perdoa quem hesita. Você hesita?", "geleira", false},
    {"eldrin", "Eldrin, Guardião Ancestral", "sylvar", "Estas árvores já eram velhas quando Volmir nasceu. Fale baixo.", "ancestral", false},
    {"itzel", "Itzel, Xamã da Selva", "sylvar", "Os espíritos da selva sussurram o seu nome. Eles estão inquietos.", "selva", false},
    {"rex", "Rex, Batedor dos Cânions", "khazrun", "Cuidado com a beirada! Os cânions engolem os distraídos.", "canions", false},
    {"vela", "Irmã Vela, Exorcista", "valmont", "A luz ainda resiste aqui, mas por pouco. Os mortos não descansam.", "necropole", false},
    {"aldren", "Arquimago Aldren", "valmont", "O Vazio pulsa como um coração. Se ele parar... ou acelerar... tudo acaba.", "vazio", false},
};

// Labels in story order. The story rows of kQuests spell the same text out in their chapter
// column, down to the double spaces around the dot, so a label has to be edited in both places or
// the two stop being equal. Kingdom quests leave that column empty and belong to no chapter.
constexpr std::string_view kChapters[] = {
    "CAPÍTULO I  ·  O DESPERTAR",
    "CAPÍTULO II  ·  AS TERRAS PARTIDAS",
    "CAPÍTULO III  ·  O BREJO E AS NEVES",
    "CAPÍTULO IV  ·  FOGO E FENDA",
    "CAPÍTULO V  ·  ALÉM DAS MURALHAS DO MUNDO",
    "CAPÍTULO VI  ·  AS AREIAS RUBRAS",
    "CAPÍTULO VII  ·  GELO E RAÍZES",
    "CAPÍTULO VIII  ·  SELVA E PEDRA",
    "CAPÍTULO IX  ·  A NECRÓPOLE",
    "CAPÍTULO X  ·  O CORAÇÃO DO VAZIO",
};

// Builds a kill objective. The kind is a monster id such as "sapo", and "goblin" is the one id
// that kill_counts also lets another kind satisfy. An empty region names no place:
// "h2_acampamentos" asks for 15 goblins in "vale", while "h1_caca" asks for 10 and leaves the
// region empty. This and the builders below have to stay constexpr, because kQuests is a constexpr
// table made from their results.
constexpr ObjectiveDef kill(std::string_view kind, int count, std::string_view region, bool night) {
  // Fields that a builder does not set keep the defaults of ObjectiveDef, so a reader has to look
  // at type first and then use only the fields that go with it. For a constexpr table those
  // defaults must exist: an uninitialised field could not be copied into a constant.
  ObjectiveDef o;
  o.type = "kill";
  o.kind = kind;
  o.count = count;
  o.region = region;
  // Set for a single row, "s_caca_noturna", whose text asks for the wolves to be killed at night;
  // the other kill rows pass false.
  o.night = night;
  return o;
}
// Builds a collect objective. The item is a display text such as "Presa de Lobo", not an id, while
// from is the id of the monster that carries it. Two quests, "h2_presas" and "s_presas", use the
// same item text with different counts, so the text alone does not tell which quest an item
// belongs to.
constexpr ObjectiveDef collect(std::string_view item, std::string_view from, double chance, int count) {
  ObjectiveDef o;
  o.type = "collect";
  o.item = item;
  o.from = from;
  // A fraction from 0 to 1, not a percentage. If each matching kill rolls once for one item, 6
  // items at 0.6 take about 6 / 0.6 = 10 kills on average, and 5 items at 0.5 take about 10 as
  // well. Changing the chance or the count therefore changes the real length of the quest.
  o.chance = chance;
  o.count = count;
  return o;
}
// Builds a reach objective from a spot on the ground plane, x and z, with r as the distance around
// it; no height is stored. Going by the quest texts, positive x is east: the valley to the east is
// at x = 120 and the citadel to the west at x = -175. These are fixed numbers, so if the place
// moves on the map, the quest row has to be moved by hand.
constexpr ObjectiveDef reach(double x, double z, double r) {
  ObjectiveDef o;
  o.type = "reach";
  o.x = x;
  o.z = z;
  o.r = r;
  return o;
}
// Builds a talk objective. The id has to exist in kNpcs, and the person to meet is named here and
// not in the giver column: "h2_sylvar" has an empty giver and talk("lyra") as its goal.
constexpr ObjectiveDef talk(std::string_view npc) {
  ObjectiveDef o;
  o.type = "talk";
  o.npc = npc;
  return o;
}
// Builds a boss objective. The ids used, "rei_goblin" and "golem", are not rows of the ordinary
// monster table, so they must not be passed to monster_kind, which would answer with the plain
// goblin record.
constexpr ObjectiveDef boss(std::string_view b) {
  ObjectiveDef o;
  o.type = "boss";
  o.boss = b;
  return o;
}
// Carries nothing but its type, so the objective itself does not say which dungeon is meant; only
// the text of "h1_cripta", the one quest that uses it, names the crypt. A second dungeon quest
// could not be told apart from it by this data.
constexpr ObjectiveDef dungeon() {
  ObjectiveDef o;
  o.type = "dungeon";
  return o;
}

// id, type, chapter, giver, title, desc, level (0: none), repeat, objective, xp, xpk, gold,
// reputation, mount
constexpr QuestDef kQuests[] = {
    {"h1_caca", "story", "CAPÍTULO I  ·  O DESPERTAR", "", "Caçada nos Campos", "Os goblins tomaram os Campos de Musgo. Derrote 10 goblins e devolva a paz à capital.", 0, false, kill("goblin", 10, "", false), 150, 0.45, 50, {{{"valmont", 100}}}, ""},
    {"h1_cripta", "story", "CAPÍTULO I  ·  O DESPERTAR", "", "A Cripta do Musgo", "Uma cripta antiga se abriu nos Campos de Musgo. Entre nela e descubra de onde vêm os goblins.", 0, false, dungeon(), 100, 0.45, 30, {{{"valmont", 50}}}, ""},
    {"h1_rei", "story", "CAPÍTULO I  ·  O DESPERTAR", "", "O Rei Goblin", "No fundo da Cripta do Musgo reina o Rei Goblin. Derrote-o e liberte os campos.", 0, false, boss("rei_goblin"), 300, 0.45, 100, {{{"valmont", 150}}}, ""},
    {"h1_golem", "story", "CAPÍTULO I  ·  O DESPERTAR", "", "Caçador de Gigantes", "Um golem colossal vaga pelos Campos de Musgo. Derrube o gigante de pedra.", 0, false, boss("golem"), 400, 0.45, 150, {{{"valmont", 200}}}, ""},
    {"h2_vale", "story", "CAPÍTULO II  ·  AS TERRAS PARTIDAS", "", "A Estrada do Vale", "Siga para o leste até o Vale de Vel e procure os rastros dos acampamentos goblins.", 8, false, reach(120, 0, 10), 300, 0.45, 60, {{{"valmont", 100}}}, ""},
    {"h2_acampamentos", "story", "CAPÍTULO II  ·  AS TERRAS PARTIDAS", "", "Acampamentos do Vale", "Os goblins montaram acampamentos no Vale de Vel. Derrote 15 goblins no vale.", 0, false, kill("goblin", 15, "vale", false), 900, 0.45, 150, {{{"valmont", 250}}}, ""},
    {"h2_sylvar", "story", "CAPÍTULO II  ·  AS TERRAS PARTIDAS", "", "Os Elfos de Sylvar", "Lyra, a mercadora élfica, pede ajuda no posto de Sylvar. Vá falar com ela.", 15, false, talk("lyra"), 600, 0.45, 80, {{{"sylvar", 200}}}, ""},
    {"h2_presas", "story", "CAPÍTULO II  ·  AS TERRAS PARTIDAS", "", "Presas de Lobo", "Os lobos do bosque ameaçam as caravanas de Sylvar. Traga 6 Presas de Lobo para Lyra.", 0, false, collect("Presa de Lobo", "lobo", 0.6, 6), 1500, 0.45, 200, {{{"sylvar", 350}}}, ""},
    {"h2_cidadela", "story", "CAPÍTULO II  ·  AS TERRAS PARTIDAS", "", "A Cidadela de Pedra", "Os anões de Khazrun guardam uma cidadela a oeste. Encontre suas muralhas de pedra.", 22, false, reach(-175, -30, 14), 1500, 0.45, 150, {{{"khazrun", 200}}}, ""},
    {"h2_carnicais", "story", "CAPÍTULO II  ·  AS TERRAS PARTIDAS", "", "Carniçais Famintos", "Carniçais famintos rondam as estradas de Khazrun e Valmont. Derrote 12 carniçais.", 0, false, kill("carnical", 12, "", false), 3000, 0.45, 400, {{{"khazrun", 400}, {"valmont", 200}}}, ""},
    {"h3_morra", "story", "CAPÍTULO III  ·  O BREJO E AS NEVES", "", "A Bruxa do Brejo", "Dizem que uma bruxa vive no Pântano de Morrow. Vá ao posto do pântano e fale com Morra.", 38, false, talk("morra"), 0, 0.3, 120, {{{"sylvar", 150}}}, ""},
    {"h3_sapos", "story", "CAPÍTULO III  ·  O BREJO E AS NEVES", "", "Sapos do Brejo", "Sapos gigantes infestam o Pântano de Morrow. Derrote 12 sapos para Morra.", 40, false, kill("sapo", 12, "", false), 0, 0.45, 150, {{{"sylvar", 200}}}, ""},
    {"h3_lodo", "story", "CAPÍTULO III  ·  O BREJO E AS NEVES", "", "Corações de Lodo", "Morra precisa de corações de lodo para suas poções. Colete 5 Corações de Lodo dos lodos vivos.", 43, false, collect("Coração de Lodo", "lodo", 0.5, 5), 0, 0.45, 170, {{{"sylvar", 220}}}, ""},
    {"h3_troll", "story", "CAPÍTULO III  ·  O BREJO E AS NEVES", "", "O Troll do Pântano", "Trolls enormes atacam quem passa pelo pântano. Derrote 4 trolls para Morra.", 46, false, kill("troll", 4, "", false), 0, 0.6, 220, {{{"sylvar", 300}}}, ""},
    {"h3_bjorn", "story", "CAPÍTULO III  ·  O BREJO E AS NEVES", "", "O Batedor das Neves", "Bjorn, batedor de Khazrun, espera notícias nos Picos Gelados. Vá falar com ele.", 48, false, talk("bjorn"), 0, 0.3, 150, {{{"khazrun", 150}}}, ""},
    {"h3_yetis", "story", "CAPÍTULO III  ·  O BREJO E AS NEVES", "", "Fúria dos Yetis", "Yetis descem das montanhas e cercam o posto dos picos. Derrote 8 yetis para Bjorn.", 51, false, kill("yeti", 8, "", false), 0, 0.45, 240, {{{"khazrun", 250}}}, ""},
    {"h3_gelo", "story", "CAPÍTULO III  ·  O BREJO E AS NEVES", "", "Núcleos de Gelo", "Os elementais de gelo guardam núcleos congelados. Colete 5 Núcleos de Gelo para Bjorn.", 55, false, collect("Núcleo de Gelo", "elemental_gelo", 0.5, 5), 0, 0.6, 280, {{{"khazrun", 300}}}, ""},
    {"h4_forja", "story", "CAPÍTULO IV  ·  FOGO E FENDA", "", "As Forjas de Khazrun", "Suba até as Forjas de Khazrun e encontre a grande bigorna dos anões.", 58, false, reach(-120, 172, 12), 0, 0.3, 200, {{{"khazrun", 200}}}, ""},
    {"h4_golens", "story", "CAPÍTULO IV  ·  FOGO E FENDA", "", "Golens de Brasa", "Golens de brasa tomaram as forjas dos anões. Derrote 10 golens de brasa.", 61, false, kill("golem_brasa", 10, "", false), 0, 0.45, 300, {{{"khazrun", 300}}}, ""},
    {"h4_escamas", "story", "CAPÍTULO IV  ·  FOGO E FENDA", "", "Escamas de Lava", "Os ferreiros de Khazrun precisam de escamas que resistam ao fogo. Colete 6 Escamas de Lava das salamandras.", 64, false, collect("Escama de Lava", "salamandra", 0.5, 6), 0, 0.45, 320, {{{"khazrun", 320}}}, ""},
    {"h4_diabretes", "story", "CAPÍTULO IV  ·  FOGO E FENDA", "", "Praga de Diabretes", "Diabretes das cinzas roubam o metal das forjas. Derrote 12 diabretes.", 67, false, kill("diabrete", 12, "", false), 0, 0.6, 340, {{{"khazrun", 350}}}, ""},
    {"h4_fenda", "story", "CAPÍTULO IV  ·  FOGO E FENDA", "", "A Grande Fenda", "Algo escuro escapa das Terras das Fendas. Vá até a grande fenda e veja com os próprios olhos.", 69, false, reach(125, 175, 12), 0, 0.3, 260, {{{"valmont", 200}}}, ""},
    {"h4_olhos", "story", "CAPÍTULO IV  ·  FOGO E FENDA", "", "Olhos do Vazio", "Olhos do vazio vigiam as fendas. Derrote 10 deles antes que chamem algo pior.", 72, false, kill("olho_vazio", 10, "", false), 0, 0.45, 380, {{{"valmont", 300}}}, ""},
    {"h4_devorador", "story", "CAPÍTULO IV  ·  FOGO E FENDA", "", "Os Devoradores", "Devoradores saem da fenda e consomem tudo pelo caminho. Derrote 8 devoradores.", 76, false, kill("devorador", 8, "", false), 0, 0.7, 450, {{{"valmont", 400}}}, ""},
    {"h5_kofi", "story", "CAPÍTULO V  ·  ALÉM DAS MURALHAS DO MUNDO", "", "O Guia das Planícies", "Além das muralhas do mundo ficam as Planícies Douradas. Fale com Kofi no posto da savana.", 78, false, talk("kofi"), 0, 0.3, 300, {{{"valmont", 250}}}, ""},
    {"h5_leoes", "story", "CAPÍTULO V  ·  ALÉM DAS MURALHAS DO MUNDO", "", "Leões Dourados", "Leões dourados caçam os viajantes da savana. Derrote 12 leões para Kofi.", 81, false, kill("leao", 12, "", false), 0, 0.45, 420, {{{"valmont", 300}}}, ""},
    {"h5_chifres", "story", "CAPÍTULO V  ·  ALÉM DAS MURALHAS DO MUNDO", "", "Chifres de Pedra", "Kofi quer chifres de rinoceronte para os tambores do posto. Colete 5 Chifres de Pedra.", 85, false, collect("Chifre de Pedra", "rinoceronte", 0.6, 5), 0, 0.7, 460, {{{"valmont", 350}}}, "tigre"},
    {"h6_zahra", "story", "CAPÍTULO VI  ·  AS AREIAS RUBRAS", "", "A Nômade das Areias", "No Deserto Rubro, Zahra conhece cada duna. Vá falar com ela no posto do deserto.", 87, false, talk("zahra"), 0, 0.3, 340, {{{"valmont", 250}}}, ""},
    {"h6_escorpioes", "story", "CAPÍTULO VI  ·  AS AREIAS RUBRAS", "", "Escorpiões Rubros", "Escorpiões rubros cercam os oásis do deserto. Derrote 14 escorpiões para Zahra.", 89, false, kill("escorpiao", 14, "", false), 0, 0.45, 480, {{{"valmont", 320}}}, ""},
    {"h6_mumias", "story", "CAPÍTULO VI  ·  AS AREIAS RUBRAS", "", "Bandagens Antigas", "As múmias do deserto vestem bandagens cobertas de runas. Colete 6 Bandagens Antigas para Zahra.", 93, false, collect("Bandagem Antiga", "mumia", 0.6, 6), 0, 0.7, 520, {{{"valmont", 380}}}, "camelo"},
    {"h7_ingrid", "story", "CAPÍTULO VII  ·  GELO E RAÍZES", "", "A Caçadora do Gelo", "Ingrid caça feras na Geleira Eterna. Vá falar com ela no posto da geleira.", 95, false, talk("ingrid"), 0, 0.3, 380, {{{"khazrun", 250}}}, ""},
    {"h7_mamutes", "story", "CAPÍTULO VII  ·  GELO E RAÍZES", "", "Mamutes Lanosos", "Mamutes enfurecidos esmagam as trilhas da geleira. Derrote 6 mamutes para Ingrid.", 97, false, kill("mamute", 6, "", false), 0, 0.45, 520, {{{"khazrun", 320}}}, ""},
    {"h7_gigantes", "story", "CAPÍTULO VII  ·  GELO E RAÍZES", "", "Gigantes de Gelo", "Gigantes de gelo marcham contra o posto da geleira. Derrote 8 gigantes para Ingrid.", 100, false, kill("gigante_gelo", 8, "", false), 0, 0.6, 560, {{{"khazrun", 380}}}, ""},
    {"h7_eldrin", "story", "CAPÍTULO VII  ·  GELO E RAÍZES", "", "O Guardião Ancestral", "Eldrin protege a Floresta Ancestral há séculos. Vá falar com ele no posto da floresta.", 103, false, talk("eldrin"), 0, 0.3, 420, {{{"sylvar", 280}}}, ""},
    {"h7_cervos", "story", "CAPÍTULO VII  ·  GELO E RAÍZES", "", "Chifres Luminosos", "Os cervos ancestrais carregam chifres que brilham à noite. Colete 5 Chifres Luminosos para Eldrin.", 106, false, collect("Chifre Luminoso", "cervo_ancestral", 0.6, 5), 0, 0.45, 580, {{{"sylvar", 380}}}, ""},
    {"h7_druidas", "story", "CAPÍTULO VII  ·  GELO E RAÍZES", "", "Druidas Corrompidos", "Druidas corrompidos envenenam as raízes da floresta. Derrote 12 druidas para Eldrin.", 109, false, kill("druida", 12, "", false), 0, 0.7, 620, {{{"sylvar", 420}}}, "mamute_m"},
    {"h8_itzel", "story", "CAPÍTULO VIII  ·  SELVA E PEDRA", "", "A Xamã da Selva", "Itzel ouve os espíritos da Selva Esmeralda. Vá falar com ela no posto da selva.", 111, false, talk("itzel"), 0, 0.3, 460, {{{"sylvar", 300}}}, ""},
    {"h8_panteras", "story", "CAPÍTULO VIII  ·  SELVA E PEDRA", "", "Panteras da Selva", "Panteras caçam nas sombras da selva. Derrote 12 panteras para Itzel.", 113, false, kill("pantera", 12, "", false), 0, 0.45, 640, {{{"sylvar", 400}}}, ""},
    {"h8_serpente", "story", "CAPÍTULO VIII  ·  SELVA E PEDRA", "", "A Serpente Rei", "Serpentes rei dominam os rios da selva. Derrote 6 serpentes para Itzel.", 117, false, kill("serpente", 6, "", false), 0, 0.6, 680, {{{"sylvar", 450}}}, ""},
    {"h8_rex", "story", "CAPÍTULO VIII  ·  SELVA E PEDRA", "", "O Batedor dos Cânions", "Rex mapeia os Cânions de Ocre para Khazrun. Vá falar com ele no posto dos cânions.", 119, false, talk("rex"), 0, 0.3, 500, {{{"khazrun", 300}}}, ""},
    {"h8_harpias", "story", "CAPÍTULO VIII  ·  SELVA E PEDRA", "", "Harpias dos Cânions", "Harpias atacam quem cruza os cânions. Derrote 14 harpias para Rex.", 121, false, kill("harpia", 14, "", false), 0, 0.45, 700, {{{"khazrun", 420}}}, ""},
    {"h8_basiliscos", "story", "CAPÍTULO VIII  ·  SELVA E PEDRA", "", "Olhos de Basilisco", "O olhar do basilisco vira pedra mesmo depois da morte. Colete 5 Olhos de Basilisco para Rex.", 125, false, collect("Olho de Basilisco", "basilisco", 0.5, 5), 0, 0.7, 760, {{{"khazrun", 480}}}, "lagarto"},
    {"h9_vela", "story", "CAPÍTULO IX  ·  A NECRÓPOLE", "", "A Exorcista", "Na Necrópole de Ossos, a Irmã Vela enfrenta os mortos. Vá falar com ela no posto da necrópole.", 127, false, talk("vela"), 0, 0.3, 540, {{{"valmont", 350}}}, ""},
    {"h9_cavaleiros", "story", "CAPÍTULO IX  ·  A NECRÓPOLE", "", "Cavaleiros Mortos", "Cavaleiros mortos patrulham as ruas da necrópole. Derrote 14 cavaleiros para a Irmã Vela.", 129, false, kill("cavaleiro_morto", 14, "", false), 0, 0.45, 800, {{{"valmont", 480}}}, ""},
    {"h9_lich", "story", "CAPÍTULO IX  ·  A NECRÓPOLE", "", "Os Liches da Necrópole", "Os liches erguem os mortos sem parar. Derrote 6 liches e quebre a maldição da necrópole.", 132, false, kill("lich", 6, "", false), 0, 0.8, 860, {{{"valmont", 520}}}, "pesadelo"},
    {"h10_aldren", "story", "CAPÍTULO X  ·  O CORAÇÃO DO VAZIO", "", "O Arquimago", "O Arquimago Aldren estuda o Coração do Vazio. Vá falar com ele no posto do vazio.", 133, false, talk("aldren"), 0, 0.3, 600, {{{"valmont", 400}}}, ""},
    {"h10_abominacoes", "story", "CAPÍTULO X  ·  O CORAÇÃO DO VAZIO", "", "Abominações do Vazio", "Abominações saem do vazio e avançam sobre o posto. Derrote 12 abominações para Aldren.", 135, false, kill("abominacao", 12, "", false), 0, 0.45, 900, {{{"valmont", 550}}}, ""},
    {"h10_arautos", "story", "CAPÍTULO X  ·  O CORAÇÃO DO VAZIO", "", "Arautos Sombrios", "Os arautos sombrios anunciam o fim do mundo. Derrote 12 arautos para Aldren.", 137, false, kill("arauto", 12, "", false), 0, 0.45, 950, {{{"valmont", 600}}}, ""},
    {"h10_coracao", "story", "CAPÍTULO X  ·  O CORAÇÃO DO VAZIO", "", "O Coração do Vazio", "Chegou a hora. Entre no Coração do Vazio e enfrente o que pulsa no centro do mundo.", 139, false, reach(335, 335, 14), 0, 1.0, 2000, {{{"valmont", 1000}, {"sylvar", 500}, {"khazrun", 500}}}, "grifo"},
    {"c_morra", "kingdom", "", "morra", "Brejo Limpo", "Os sapos voltaram a encher o brejo. Derrote 10 sapos para Morra.", 40, true, kill("sapo", 10, "", false), 0, 0.35, 120, {{{"sylvar", 150}}}, ""},
    {"c_bjorn", "kingdom", "", "bjorn", "Trilhas Seguras", "Derrote 8 yetis e mantenha abertas as trilhas dos Picos Gelados para Bjorn.", 50, true, kill("yeti", 8, "", false), 0, 0.35, 160, {{{"khazrun", 150}}}, ""},
    {"c_kofi", "kingdom", "", "kofi", "Caçada na Savana", "Derrote 10 leões e proteja as caravanas de Kofi nas Planícies Douradas.", 80, true, kill("leao", 10, "", false), 0, 0.35, 260, {{{"valmont", 180}}}, ""},
    {"c_zahra", "kingdom", "", "zahra", "Ferrões nas Dunas", "Derrote 10 escorpiões que rondam o posto de Zahra no Deserto Rubro.", 88, true, kill("escorpiao", 10, "", false), 0, 0.35, 300, {{{"valmont", 180}}}, ""},
    {"c_ingrid", "kingdom", "", "ingrid", "Manada em Fúria", "Derrote 5 mamutes antes que cheguem ao posto de Ingrid na geleira.", 96, true, kill("mamute", 5, "", false), 0, 0.35, 340, {{{"khazrun", 200}}}, ""},
    {"c_eldrin", "kingdom", "", "eldrin", "Raízes Podres", "Derrote 8 druidas corrompidos na Floresta Ancestral para Eldrin.", 104, true, kill("druida", 8, "", false), 0, 0.35, 380, {{{"sylvar", 220}}}, ""},
    {"c_itzel", "kingdom", "", "itzel", "Olhos na Mata", "Derrote 10 panteras que rondam o posto de Itzel na Selva Esmeralda.", 112, true, kill("pantera", 10, "", false), 0, 0.35, 420, {{{"sylvar", 240}}}, ""},
    {"c_rex", "kingdom", "", "rex", "Céu dos Cânions", "Derrote 10 harpias nos Cânions de Ocre para Rex.", 120, true, kill("harpia", 10, "", false), 0, 0.35, 460, {{{"khazrun", 260}}}, ""},
    {"c_vela", "kingdom", "", "vela", "Vigília dos Mortos", "Derrote 10 cavaleiros mortos na Necrópole de Ossos para a Irmã Vela.", 128, true, kill("cavaleiro_morto", 10, "", false), 0, 0.35, 500, {{{"valmont", 260}}}, ""},
    {"c_aldren", "kingdom", "", "aldren", "Conter o Vazio", "Derrote 10 abominações no Coração do Vazio para o Arquimago Aldren.", 134, true, kill("abominacao", 10, "", false), 0, 0.35, 560, {{{"valmont", 280}}}, ""},
    {"v_patrulha", "kingdom", "", "elara", "Patrulha dos Campos", "Derrote 8 goblins nos Campos de Musgo para a Capitã Elara.", 0, true, kill("goblin", 8, "campos", false), 200, 0.45, 40, {{{"valmont", 120}}}, ""},
    {"v_brutos", "kingdom", "", "elara", "Brutos na Estrada", "Goblins brutos atacam as estradas de Valmont. Derrote 4 brutos para a Capitã Elara.", 10, true, kill("bruto", 4, "", false), 700, 0.45, 90, {{{"valmont", 200}}}, ""},
    {"v_ruinas", "kingdom", "", "elara", "Ruínas a Leste", "A Capitã Elara quer notícias das ruínas a leste da capital. Vá até lá e veja o que restou.", 0, false, reach(50, 40, 6), 120, 0.45, 25, {{{"valmont", 80}}}, ""},
    {"s_caca_noturna", "kingdom", "", "lyra", "Caçada Noturna", "À noite, os lobos do Bosque de Sylvar ficam ousados. Derrote 5 lobos no bosque durante a noite para Lyra.", 18, true, kill("lobo", 5, "bosque", true), 1400, 0.45, 140, {{{"sylvar", 250}}}, ""},
    {"s_presas", "kingdom", "", "lyra", "Presas para Sylvar", "Os arqueiros de Sylvar precisam de pontas novas. Traga 8 Presas de Lobo para Lyra.", 18, true, collect("Presa de Lobo", "lobo", 0.6, 8), 1200, 0.45, 120, {{{"sylvar", 220}}}, ""},
    {"s_lago", "kingdom", "", "lyra", "O Lago Esquecido", "Lyra fala de um lago escondido que os elfos deixaram para trás. Encontre-o e volte para contar.", 0, false, reach(-45, -160, 7), 500, 0.45, 50, {{{"sylvar", 150}}}, ""},
    {"k_ossos", "kingdom", "", "durga", "Ossos Roubados", "Carniçais roubam os ossos dos túmulos anões. Derrote 6 carniçais para Durga.", 25, true, kill("carnical", 6, "", false), 2000, 0.45, 200, {{{"khazrun", 260}}}, ""},
    {"k_runas", "kingdom", "", "durga", "Fragmentos de Runa", "Os carniçais carregam pedaços das runas de Khazrun. Colete 5 Fragmentos de Runa para Durga.", 25, true, collect("Fragmento de Runa", "carnical", 0.5, 5), 2200, 0.45, 220, {{{"khazrun", 280}}}, ""},
    {"k_brutos", "kingdom", "", "durga", "Prova de Força", "Durga quer ver do que você é capaz. Derrote 3 goblins brutos para Khazrun.", 10, false, kill("bruto", 3, "", false), 600, 0.45, 80, {{{"khazrun", 200}}}, ""},
};

// Every faction has exactly four rows in a row, numbered 1 to 4, and faction_shop relies on that
// layout. The first two rows of a block give a piece of equipment and fill the slot column, the
// third gives a mount and fills the mount id instead, and the fourth has neither, costs 0 and sets
// the final flag. Code that reads an entry therefore has to check which of these columns is filled
// before using it.
constexpr ShopEntry kShop[] = {
    {"valmont", 1, "Capa de Valmont", "capa", 2, "", 120, false},
    {"valmont", 2, "Elmo do Leão de Valmont", "elmo", 3, "", 400, false},
    {"valmont", 3, "Montaria: Corcel de Valmont", "", 0, "corcel", 800, false},
    {"valmont", 4, "Aparência: Armadura Real", "", 0, "", 0, true},
    {"sylvar", 1, "Botas do Andarilho da Mata", "botas", 2, "", 120, false},
    {"sylvar", 2, "Amuleto do Carvalho Antigo", "amuleto", 3, "", 400, false},
    {"sylvar", 3, "Montaria: Cervo de Folhas", "", 0, "cervo", 800, false},
    {"sylvar", 4, "Aparência: Manto de Sylvar", "", 0, "", 0, true},
    {"khazrun", 1, "Luvas de Forja", "luvas", 2, "", 120, false},
    {"khazrun", 2, "Peitoral de Runas", "peitoral", 3, "", 400, false},
    {"khazrun", 3, "Montaria: Carneiro de Pedra", "", 0, "carneiro", 800, false},
    {"khazrun", 4, "Aparência: Armadura de Khazrun", "", 0, "", 0, true},
};

}  // namespace

std::span<const FactionDef> factions() { return kFactions; }

const FactionDef* find_faction(std::string_view id) { return find_by_id(factions(), id); }

std::span<const RankDef> ranks() { return kRanks; }

// Turns a reputation total into an index into ranks(). The loop does not stop at the first match
// but lets each later threshold that is met replace the earlier one: 999 meets 0 and 300 and gives
// 1, while 1000 also meets the third row and gives 2. Above 5000 the index stays at 4, so the
// result is always a valid index.
int rank_index(int64_t rep) {
  // Starting at 0 covers negative reputation, which meets no threshold at all: -50 still gives the
  // lowest rank and not an invalid index.
  int best = 0;
  for (size_t i = 0; i < std::size(kRanks); ++i)
    if (kRanks[i].threshold <= rep) best = int(i);
  return best;
}

std::span<const NpcDef> npcs() { return kNpcs; }

// Resolves both the giver of a kingdom quest and the target of a talk objective. Story quests have
// an empty giver and no row has an empty id, so looking up the giver of a story quest gives null;
// callers have to allow for that.
const NpcDef* find_npc(std::string_view id) { return find_by_id(npcs(), id); }

// Story quests come first, in chapter order, followed by the kingdom quests grouped by prefix. The
// two kinds fill different columns: a story row has a chapter and no giver, a kingdom row has a
// giver and no chapter. Only kingdom rows are repeatable, and not all of them: "v_ruinas",
// "s_lago" and "k_brutos" can be done once. A level of 0 means that none is given, so levels do
// not simply rise along the story: "h2_vale" has 8 and the next row 0.
std::span<const QuestDef> quests() { return kQuests; }

const QuestDef* find_quest(std::string_view id) { return find_by_id(quests(), id); }

// Returns a view of one faction's block of shop rows without copying them.
std::span<const ShopEntry> faction_shop(std::string_view faction) {
  // Looks only at rows 0, 4 and 8, the first of each block, and then takes four rows from there. A
  // fifth Valmont row would break this: the row itself would be left out, "sylvar" would first
  // match at row 8 and get one of its own rows plus three of Khazrun's, and "khazrun" would match
  // at row 12 and run past the end of the array. To change the block size, change both 4s and all
  // blocks together.
  for (size_t i = 0; i < std::size(kShop); i += 4)
    if (kShop[i].faction == faction) return std::span<const ShopEntry>(&kShop[i], 4);
  // An unknown faction, or an empty id, gets an empty shop rather than an error.
  return {};
}

std::span<const std::string_view> chapter_labels() { return kChapters; }

// Gives the experience for finishing a quest, either as a fixed amount or as a share of the level
// curve. The early story and the Valmont, Sylvar and Khazrun tasks use fixed amounts, the rest a
// share.
int64_t quest_xp_reward(const QuestDef& q, int hero_level) {
  // A positive xp wins outright, and then neither xpk nor any level plays a part: "h1_caca" pays
  // 150 to a hero of any level. In such rows, editing xpk does not change the reward.
  if (q.xp > 0) return q.xp;
  // The quest's own level comes before the hero's, so a scaled reward does not grow with the hero:
  // repeating "c_morra" at level 90 still pays for level 40. The hero's level only counts for a
  // row with neither a fixed amount nor a level of its own; every current row with xp 0 sets a
  // level.
  const int level = q.has_level() ? q.level : hero_level;
  // xpk is a share of xp_at(level): 0.35 pays 35% of that figure, and the 1.0 of "h10_coracao"
  // pays all of it. The product is worked out in double and made whole at the end, so a small
  // share is not lost to integer division.
  return trunc_whole(double(xp_at(level)) * q.xpk);
}

// Decides whether a kill counts towards a kill objective. Brutes are goblins too, so a "goblin"
// objective accepts them: 7 goblins and 3 brutes complete the 10 of "h1_caca". It does not work
// the other way round, and "v_brutos" counts brutes alone. The order of the arguments therefore
// matters: the objective's kind first, then the monster that died. Region and night are not looked
// at here, so the caller has to check them separately.
bool kill_counts(std::string_view objective_kind, std::string_view killed) {
  return killed == objective_kind || (objective_kind == "goblin" && killed == "bruto");
}

}  // namespace vo::data
