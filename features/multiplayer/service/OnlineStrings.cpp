/*
 * Keeps the wording of online play, in English and Russian, as one constant table and hands it to
 * the game's localization. Register walks the table from top to bottom and passes each row on to
 * Loc, while entries gives callers a read-only view of the same rows and leaves Loc alone. Both
 * take their length from the array itself, so a row added to the table reaches them with no count
 * to update. The table never changes at run time, so entries works whether or not Register has
 * run.
 */
#include "features/multiplayer/service/OnlineStrings.h"

#include "game/core/localization/Loc.h"

namespace Bentfold::Net {

namespace {

// Each row is key, English, Russian, and all three are plain strings, so the compiler does not
// notice swapped columns. A comma lost between the two languages joins them into one literal and
// leaves ru null. Long texts are split into adjacent literals that join with nothing between them,
// so each piece carries its own space at the break. Both languages of a row must use the same
// placeholders: net.pause_info has {0}, {1} and {2} in each. Some rules are spelled out as text:
// port 9060 and the 4 letters of a code must follow NetConst::DefaultPort and RoomCodeLength when
// those change.
constexpr OnlineStrings::Row s_entries[] = {
    {"net.tab", "Online", "Онлайн"},
    {"net.tab.sub", "Drive with friends", "Катайтесь с друзьями"},
    {"net.title", "Online", "Онлайн"},
    {"net.rooms", "Rooms", "Комнаты"},
    {"net.create", "Create", "Создать"},
    {"net.servers", "Servers", "Серверы"},
    {"net.profile", "Profile", "Профиль"},
    {"net.help", "How to play", "Как играть"},
    {"net.quick", "Quick play", "Быстрая игра"},
    {"net.quick.sub", "Join an open room or start one", "Войти в открытую комнату или создать свою"},
    {"net.code", "Room code", "Код комнаты"},
    {"net.join", "Join", "Войти"},
    {"net.refresh", "Refresh", "Обновить"},
    {"net.no_rooms", "No open rooms yet. Create one and invite friends with its code!",
     "Открытых комнат пока нет. Создайте свою и позовите друзей по её коду!"},
    {"net.loading_rooms", "Asking the server…", "Спрашиваем сервер…"},
    {"net.players", "{0}/{1}", "{0}/{1}"},
    {"net.full", "Full", "Заполнена"},
    {"net.host", "Host: {0}", "Хозяин: {0}"},
    {"net.minutes", "{0} min", "{0} мин"},
    {"net.room_name", "Room name", "Название комнаты"},
    {"net.map", "Map", "Карта"},
    {"net.max_players", "Players", "Игроки"},
    {"net.public", "Visible in the list", "Видна в списке"},
    {"net.public.on", "Open", "Открытая"},
    {"net.public.off", "By code", "По коду"},
    {"net.create_go", "Create and drive", "Создать и поехать"},
    {"net.your_car", "Your car", "Ваша машина"},
    {"net.car_hint", "Pick it in the garage; tuning and paint come along.",
     "Выберите её в гараже; тюнинг и покраска поедут с ней."},
    {"net.server", "Server", "Сервер"},
    {"net.server_add", "Add server", "Добавить сервер"},
    {"net.server_name", "Name", "Название"},
    {"net.server_address", "IP or host:port", "IP или хост:порт"},
    {"net.server_bad", "Not a valid address", "Неверный адрес"},
    {"net.server_added", "Server added", "Сервер добавлен"},
    {"net.server_selected", "Selected", "Выбран"},
    {"net.server_use", "Use", "Выбрать"},
    {"net.server_default_port", "Port 9060 if not given", "Порт 9060, если не указан"},
    {"net.nickname", "Nickname", "Ник"},
    {"net.nickname_hint", "Shown above your car to other players", "Другие игроки видят его над вашей машиной"},
    {"net.save", "Save", "Сохранить"},
    {"net.saved", "Saved", "Сохранено"},
    {"net.connecting", "Connecting to {0}…", "Подключение к {0}…"},
    {"net.cancel", "Cancel", "Отмена"},
    {"net.offline", "Offline", "Не в сети"},
    {"net.pause_info", "Room {0} · players {1}/{2}", "Комната {0} · игроки {1}/{2}"},
    {"net.leave", "Leave room", "Покинуть комнату"},
    {"net.change_car", "Change car", "Сменить машину"},
    {"net.joined", "{0} joined", "{0} заходит в комнату"},
    {"net.left", "{0} left", "{0} покидает комнату"},
    {"net.code_copied", "Room code: {0}", "Код комнаты: {0}"},
    {"net.ping", "{0} ms", "{0} мс"},
    {"net.room", "Room {0}", "Комната {0}"},
    {"net.chat", "Message…", "Сообщение…"},
    {"net.send", "Send", "Отправить"},
    {"net.reconnecting", "Connection lost, reconnecting…", "Связь потеряна, переподключаемся…"},
    {"net.reconnecting_short", "Reconnecting…", "Переподключение…"},
    {"net.reconnected", "Back in the room", "Снова в комнате"},
    {"net.err.notfound", "Room {0} not found", "Комната {0} не найдена"},
    {"net.err.full", "Room {0} is full", "Комната {0} заполнена"},
    {"net.err.newer", "Room {0} is for a newer game version — update the game",
     "Комната {0} для более новой версии игры — обновите игру"},
    {"net.err.older", "Room {0} is for an older game version", "Комната {0} для более старой версии игры"},
    {"net.err.server_full", "Server {0} is full, try later", "Сервер {0} переполнен, попробуйте позже"},
    {"net.err.unreachable", "Server {0} does not answer", "Сервер {0} не отвечает"},
    {"net.err.address", "Cannot connect to {0}", "Не удаётся подключиться к {0}"},
    {"net.err.lost", "Connection to the server lost", "Связь с сервером потеряна"},
    {"net.help.1",
     "Every player drives their own car. Pick it in the garage before joining: configuration, tuning and paint are "
     "the same for everyone in the room.",
     "Каждый игрок едет на своей машине. Выберите её в гараже до входа: комплектация, тюнинг и покраска у всех в "
     "комнате одинаковые."},
    {"net.help.2",
     "Quick play puts you into the fullest open room, or opens a new one. A room by code is private: tell your "
     "friends its 4 letters.",
     "Быстрая игра отправит вас в самую заполненную открытую комнату или откроет новую. Комната по коду закрытая: "
     "скажите друзьям её 4 буквы."},
    {"net.help.3",
     "Crashes are real on both sides: dents and lost wheels are copied to everyone. Respawn repairs the car for all "
     "players.",
     "Аварии настоящие для всех: вмятины и потерянные колёса видят все игроки. Возрождение чинит машину у всех."},
    {"net.help.4",
     "The world does not stop: the pause menu only covers your screen. You can swap your car for another one from "
     "your garage right in the room.",
     "Мир не останавливается: меню паузы закрывает только ваш экран. Машину можно сменить на другую из гаража прямо "
     "в комнате."},
    {"net.help.5",
     "Coins are paid for your own driving when you leave the room. Servers: add your own relay by IP on the Servers "
     "tab.",
     "Монеты начисляются за вашу езду, когда вы покидаете комнату. Свой сервер-ретранслятор можно добавить по IP на "
     "вкладке «Серверы»."},
};

} // namespace

// The span points straight at the table and copies nothing. The table has static storage, so the
// view and the strings behind it stay valid for the whole run, and callers may keep them.
std::span<const OnlineStrings::Row> OnlineStrings::entries() { return s_entries; }

void OnlineStrings::Register() {
    // The arguments go in column order, key, English, Russian, and a swap here would still compile
    // and show the wrong language. The pointers refer to string literals, which outlive the call,
    // so they stay valid however long they are held.
    for (const Row& row : s_entries) Loc::Add(row.key, row.en, row.ru);
}

} // namespace Bentfold::Net
