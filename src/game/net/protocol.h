// The game's wire protocol: constants, the shared table of 36 remote calls, the connection
// time-outs, the naming rules for accounts and characters, and the texts both sides show.
#pragma once
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "core/value.h"
#include "platform/transport/calls.h"

namespace vo::net {

constexpr uint16_t PORT = 7272;
constexpr int PROTOCOL = 10;
constexpr size_t MAX_PEERS = 4000;
constexpr double CELL = 48.0;
constexpr double VIEW = 70.0;
constexpr double TICK = 0.1;
constexpr double MAX_SPEED = 26.0;
constexpr int SLOTS = 3;
constexpr uint32_t SERVER_PEER = 1;

inline constexpr std::array<std::string_view, 13> APP_KEYS = {
    "body", "skin", "hair_style", "hair_color", "beard", "eyes", "outfit",
    "hat", "armor", "marks", "hair_tips", "cloth_a", "cloth_b"};
inline constexpr std::array<std::string_view, 3> PUBLIC_CH = {"Mundo", "Região", "Comércio"};

// While connecting, and once a connection stands. A standing connection pings after 5 s without
// an acknowledgement: a time-out of a minute needs no finer keep-alive, and in the world the two
// sides exchange states ten times a second, unreliably (no acknowledgements), so pings at the
// transport's default half second would add a ping and its acknowledgement each way to every
// fifth tick of every player.
inline constexpr transport::Timeout TIMEOUT_CONNECTING{32, 5000, 8000};
inline constexpr transport::Timeout TIMEOUT_STANDING{64, 60000, 120000, 5000};

// Call ids, in catalogue order.
namespace call {
enum : uint16_t {
  c_hello = 1, s_challenge, c_login, s_login_result,
  c_create_char, c_select_char, c_delete_char, s_slots, s_char_result,
  c_enter, c_teleport, c_state, c_region, c_save, c_hit, c_econ, c_market, c_trade, c_chat,
  s_player_info, s_player_gone, s_states, s_correct, s_chat, s_econ, s_stock, s_mobs,
  s_mob_dead, s_time, s_clock, s_notice, s_market, s_mats, s_notice_log, s_trade_invite, s_trade,
  count_plus_one
};
}

// The one table both sides use.
const transport::CallTable& calls();

// Largest save the server stores (its value-codec bytes after the server's cut), the length of
// its stored Base64 text, and the shortest interval between two saves.
constexpr size_t SAVE_MAX_BYTES = 256 * 1024;
constexpr size_t SAVE_TEXT_MAX = 4 * ((SAVE_MAX_BYTES + 2) / 3);
// Largest call the decoder takes (a c_save with the parts the server strips, such as the bag).
constexpr size_t SAVE_WIRE_MAX = 4 * SAVE_MAX_BYTES;
constexpr double SAVE_MIN_INTERVAL = 2.0;

// Account name: trimmed and lower-cased; nothing when it breaks the rule (3 to 20 of a-z 0-9 _).
std::optional<std::string> normalize_account(std::string_view acc);
// Character name rule (the text already trimmed): 3 to 16 letters A-Z, a-z or Latin-1 letters.
bool valid_char_name(std::string_view name);
bool is_public_channel(std::string_view ch);
// The appearance as the server keeps it: sex "f" or "m", the name, the 13 numeric keys
// clamped to 0..40; nothing else.
Value clean_appearance(const Value& app, std::string_view name);
// Player text for the console and for others: control characters removed.
std::string clean_text(std::string_view s);

// Texts shown to the player.
namespace msg {
inline constexpr const char* OUTDATED = "Seu jogo está desatualizado. Baixe a versão nova no site.";
inline constexpr const char* BAD_ACCOUNT = "Conta: 3 a 20 letras minúsculas, números ou _.";
inline constexpr const char* ACCOUNT_EXISTS = "Essa conta já existe.";
inline constexpr const char* RETRY = "Tente entrar de novo.";
inline constexpr const char* TOO_MANY = "Muitas tentativas erradas. Espere alguns minutos.";
inline constexpr const char* TOO_FAST = "Muitas criações e exclusões seguidas. Espere um pouco.";
inline constexpr const char* CREATE_FAILED = "Não deu para criar a conta.";
inline constexpr const char* WRONG_LOGIN = "Conta ou senha incorreta.";
inline constexpr const char* ALREADY_ON = "Essa conta já está conectada.";
inline constexpr const char* BAD_PASSWORD = "Senha: de 6 a 64 caracteres.";
inline constexpr const char* NO_CONNECT = "Não foi possível conectar.";
inline constexpr const char* NO_ANSWER =
    "O servidor não respondeu. Confira a internet ou tente mais tarde.";
inline constexpr const char* BAD_SLOT = "Espaço inválido.";
inline constexpr const char* SLOT_TAKEN = "Esse espaço já tem personagem.";
inline constexpr const char* BAD_NAME = "Nome: 3 a 16 letras, sem espaço nem número.";
inline constexpr const char* NAME_TAKEN = "Esse nome já existe. Escolha outro.";
inline constexpr const char* BAD_CLASS = "Classe inválida.";
inline constexpr const char* SLOT_EMPTY = "Esse espaço está vazio.";
inline constexpr const char* NAME_MISMATCH = "O nome digitado não confere.";
inline constexpr const char* SAVE_TOO_BIG = "O salvamento passou do tamanho permitido e não foi guardado.";
inline constexpr const char* CHAT_SLOW = "Calma: espere um pouco entre as mensagens.";
inline constexpr const char* SERVER_UNVERIFIED = "O servidor não confirmou a senha. Tente de novo.";
inline constexpr const char* WELCOME =
    "Conectado ao servidor de Volmir. Mundo, Região e Comércio agora são jogadores de verdade.";
}  // namespace msg

}  // namespace vo::net
