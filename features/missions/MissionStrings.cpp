/*
 * Holds the texts of the missions feature and hands them to Loc, which MissionService::Init()
 * triggers at start-up.
 */
#include "features/missions/MissionStrings.h"

#include "game/core/localization/Loc.h"

namespace Bentfold::Missions {

// The "ms.m." keys end in a metric's name, because MissionDef::Title() builds them that way, so a
// new metric with missions needs a row here. "{0}" takes the goal; the Paints and Tunes texts
// leave it out, which fits their goal of 1. The array size has to match the rows: one too many
// does not compile, and one too few leaves a row of null pointers that Register() would pass on.
const std::array<MissionStrings::Row, 24> MissionStrings::rows = {{
    {"ms.tab", "Tasks", "Задания"},
    {"ms.sub", "Daily and achievements", "Ежедневные и достижения"},
    {"ms.sub.ready", "{0} ready to claim", "Можно забрать: {0}"},
    {"ms.title", "Tasks", "Задания"},
    {"ms.daily", "Daily", "Ежедневные"},
    {"ms.achievements", "Achievements", "Достижения"},
    {"ms.reset", "New tasks in {0}", "Новые через {0}"},
    {"ms.claim", "Claim", "Забрать"},
    {"ms.claim_x2", "×2 for a video", "×2 за видео"},
    {"ms.ready", "Ready to claim: {0}", "Можно забрать: {0}"},
    {"ms.done", "Done", "Готово"},
    {"ms.tier", "Level {0}", "Уровень {0}"},
    {"ms.claimed", "+{0} coins", "+{0} монет"},
    {"ms.m.DriveKm", "Drive {0} km", "Проехать {0} км"},
    {"ms.m.TopSpeed", "Reach {0} km/h", "Разогнаться до {0} км/ч"},
    {"ms.m.LongestAir", "Fly {0} s in one jump", "Пролететь {0} с за один прыжок"},
    {"ms.m.Runs", "Finish {0} drives", "Завершить заездов: {0}"},
    {"ms.m.ScenarioWins", "Win {0} scenario stages", "Пройти этапов сценариев: {0}"},
    {"ms.m.ThreeStars", "Get 3 stars {0} times", "Получить 3 звезды: {0} раз"},
    {"ms.m.CoinsEarned", "Earn {0} coins", "Заработать {0} монет"},
    {"ms.m.Paints", "Repaint a car", "Перекрасить машину"},
    {"ms.m.Tunes", "Tune a car", "Прокачать машину"},
    {"ms.m.Purchases", "Buy a car", "Купить машину"},
    {"ms.m.Garage", "Own {0} cars", "Собрать {0} машин в гараже"},
}};

void MissionStrings::Register() {
    for (const Row& row : rows) Loc::Add(row.key, row.en, row.ru);
}

} // namespace Bentfold::Missions
