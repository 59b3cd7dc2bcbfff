/*
 * Holds the career's words in two languages and turns stage numbers into readable text. Register
 * hands the table to Loc; Goal then picks a sentence by stage type and fills it with pieces made
 * by the small formatters. Mark and Value use the same formatters for what a star asks and what
 * the player reached, so the unit of a number depends on the stage type. Language is looked up
 * when a text is made, so texts built earlier do not follow a language change.
 */
#include "features/scenarios/service/ScenarioStrings.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "features/scenarios/data/ScenarioStage.h"
#include "game/core/localization/Loc.h"
#include "platform/base/TextFormat.h"

namespace Bentfold::Scenarios {

namespace {

// Each row is key, English, Russian. Placeholders go by number, not by position, so a translation
// may reorder them, as sc.goal.delivery does with {1} before {0}. Both languages get the same
// arguments: a changed number must be changed in both texts and in the call that fills them.
constexpr ScenarioStrings::Row s_entries[] = {
    {"sc.tab", "Scenarios", "Сценарии"},
    {"sc.title", "Scenarios", "Сценарии"},
    {"sc.career", "Career", "Карьера"},
    {"sc.stages", "Stages", "Этапы"},
    {"sc.reward", "Reward", "Награда"},
    {"sc.received", "Received", "Получено"},
    {"sc.owned", "In garage", "В гараже"},
    {"sc.reward_car", "REWARD CAR", "МАШИНА-НАГРАДА"},
    {"sc.complete", "COMPLETED", "ПРОЙДЕНО"},
    {"sc.locked", "Win stage {0} first", "Сначала выиграйте этап {0}"},
    {"sc.start", "Start", "Старт"},
    {"sc.best", "Best: {0}", "Рекорд: {0}"},
    {"sc.goal", "Goal", "Цель"},
    {"sc.stars", "Stars", "Звёзды"},
    {"sc.lent", "Vehicle", "Машина"},
    {"sc.map", "Map", "Карта"},
    {"sc.all_stages", "Win every stage to get the car", "Выиграйте все этапы, чтобы получить машину"},
    {"sc.goal.run", "Pass {0} checkpoints in {1}", "Пройдите все чекпоинты ({0}) за {1}"},
    {"sc.goal.course", "Reach the finish in {1} without falling into the water",
     "Доберитесь до финиша за {1} и не упадите в воду"},
    {"sc.goal.race", "Finish {0} or better ({1} laps)", "Финишируйте {0} или выше (кругов: {1})"},
    {"sc.goal.sprint", "Finish {0} or better", "Финишируйте {0} или выше"},
    {"sc.goal.drift", "Score {0} drift points in {1}", "Наберите {0} очков дрифта за {1}"},
    {"sc.goal.crash", "Score {0} crash points in {1}", "Наберите {0} очков за аварии за {1}"},
    {"sc.goal.stunt", "Stay {0} s in the air in {1}", "Продержитесь в воздухе {0} с за {1}"},
    {"sc.goal.delivery", "Deliver the load in {1} with at most {0} hard hits",
     "Доставьте груз за {1}, допустимо сильных ударов: {0}"},
    {"sc.goal.bulldozer", "Push {0} crates into the zone in {1}", "Затолкайте в зону ящики ({0}) за {1}"},
    {"sc.hud.checkpoint", "Checkpoint {0}/{1}", "Чекпоинт {0}/{1}"},
    {"sc.hud.lap", "Lap {0}/{1}", "Круг {0}/{1}"},
    {"sc.hud.place", "Place {0}/{1}", "Место {0}/{1}"},
    {"sc.hud.score", "{0} / {1}", "{0} / {1}"},
    {"sc.hud.hits", "Hits {0}/{1}", "Удары {0}/{1}"},
    {"sc.hud.crates", "Crates {0}/{1}", "Ящики {0}/{1}"},
    {"sc.hud.air", "Air {0:0.0} / {1:0.0} s", "В воздухе {0:0.0} / {1:0.0} с"},
    {"sc.hud.go", "GO!", "ВПЕРЁД!"},
    {"sc.hud.gate", "Checkpoint!", "Чекпоинт!"},
    {"sc.hud.lapdone", "Lap!", "Круг!"},
    {"sc.hud.combo_lost", "Combo lost!", "Комбо потеряно!"},
    {"sc.hud.next_gate", "CHECKPOINT", "ЧЕКПОИНТ"},
    {"sc.hud.finish", "FINISH", "ФИНИШ"},
    {"sc.hud.zone", "ZONE", "ЗОНА"},
    {"sc.result.win", "Victory!", "Победа!"},
    {"sc.result.lose", "Failed", "Провал"},
    {"sc.result.time", "Time", "Время"},
    {"sc.result.place", "Place", "Место"},
    {"sc.result.score", "Score", "Очки"},
    {"sc.result.record", "New record!", "Новый рекорд!"},
    {"sc.result.newcar", "New car!", "Новая машина!"},
    {"sc.result.newcar_hint", "Category complete. The car is in your garage.",
     "Категория пройдена. Машина уже в вашем гараже."},
    {"sc.result.next", "Next", "Дальше"},
    {"sc.result.retry", "Retry", "Ещё раз"},
    {"sc.result.garage", "Garage", "Гараж"},
    {"sc.fail.time", "Time is up", "Время вышло"},
    {"sc.fail.place", "You did not make the podium", "Вы не попали на пьедестал"},
    {"sc.fail.score", "Not enough points", "Недостаточно очков"},
    {"sc.fail.cargo", "The load is broken", "Груз разбит"},
    {"sc.fail.fell", "You fell into the water", "Вы упали в воду"},
    {"sc.unlock", "Reward: {0}", "Награда: {0}"},
};

bool Russian() { return Loc::language() == Language::Russian; }

// The time types write their values as clocks.
bool TimeType(ScenarioType _type) {
    // For these types Mark takes timeLimit as the one-star value, so their marks and results are
    // seconds whatever target holds.
    return _type == ScenarioType::CheckpointRun || _type == ScenarioType::Delivery || _type == ScenarioType::Bulldozer;
}

// Whole-number arguments truncate, as the goals count them.
int Whole(float _value) {
    // 2147483520 is the largest float below 2^31; the largest int itself would round up to 2^31 as
    // a float and overflow the conversion. So 3.9 gives 3, a huge value gives 2147483520, and
    // infinity or NaN gives 0.
    return std::isfinite(_value) ? static_cast<int>(std::clamp(_value, -2147483520.0f, 2147483520.0f)) : 0;
}

} // namespace

void ScenarioStrings::Register() {
    for (const Row& row : s_entries) Loc::Add(row.key, row.en, row.ru);
}

std::span<const ScenarioStrings::Row> ScenarioStrings::entries() { return s_entries; }

std::string ScenarioStrings::Time(float _seconds) {
    // Written as a negated test so that NaN, which fails every comparison, also ends here.
    if (!(_seconds >= 0.0f)) return "--:--";
    const float whole = std::floor(_seconds);
    const auto w = static_cast<int64_t>(whole);
    // For 83.46 the whole part is 83 and the rest times ten is 4.6, cut to 4, which gives
    // "1:23.4".
    const auto tenths = static_cast<int64_t>(std::floor((_seconds - whole) * 10.0f));
    return Platform::TextFormat::Format("{0}:{1:00}.{2}", w / 60, w % 60, tenths);
}

std::string ScenarioStrings::Short(float _seconds) {
    // Rounding up turns 89.2 into 90, so "1:30", and 0.3 still reads "0:01" and not "0:00".
    // Infinity and NaN count as 0.
    const auto c = static_cast<int64_t>(std::ceil(std::isfinite(_seconds) ? _seconds : 0.0f));
    return Platform::TextFormat::Format("{0}:{1:00}", c / 60, c % 60);
}

std::string ScenarioStrings::Ordinal(int _place) {
    const std::string number = std::to_string(_place);
    if (Russian()) return number + "-м";
    // English ordinals: 1st, 2nd, 3rd, 4th ... 11th, 12th, 13th ... 21st, 22nd, 23rd.
    const int last = std::abs(_place % 10), lastTwo = std::abs(_place % 100);
    // The last two digits decide first: 112 skips this block and becomes "112th", while 22 enters
    // it and becomes "22nd".
    if (lastTwo < 11 || lastTwo > 13) {
        if (last == 1) return number + "st";
        if (last == 2) return number + "nd";
        if (last == 3) return number + "rd";
    }
    return number + "th";
}

std::string ScenarioStrings::Points(float _value) {
    // nearbyint rounds halves to even; the clamp keeps the conversion defined.
    const double rounded = std::nearbyint(std::clamp(std::isfinite(_value) ? double(_value) : 0.0, -1e15, 1e15));
    std::string text = Platform::TextFormat::FormatValue(static_cast<int64_t>(rounded), "N0");
    // Changes the grouping commas to spaces, so 2500 reads "2 500" in both languages.
    std::replace(text.begin(), text.end(), ',', ' ');
    return text;
}

std::string ScenarioStrings::Seconds(float _value, const char* _format) {
    return Platform::TextFormat::FormatValue(_value, _format) + (Russian() ? " с" : " s");
}

std::string ScenarioStrings::Goal(const ScenarioStage& _s) {
    const std::string t = Short(_s.timeLimit);
    switch (_s.type) {
    case ScenarioType::CheckpointRun:
        // Both sentences get the same arguments, but the course text uses only {1}, so the
        // checkpoint count is simply not shown there.
        return Loc::Format(_s.failOnFall ? "sc.goal.course" : "sc.goal.run", static_cast<int>(_s.checkpoints.size()),
                           t);
    case ScenarioType::Race:
        // Only a looped path has laps to name; an open one gets the sentence without them. Neither
        // shows the time limit.
        if (_s.loop) return Loc::Format("sc.goal.race", Ordinal(Whole(_s.target)), _s.laps);
        return Loc::Format("sc.goal.sprint", Ordinal(Whole(_s.target)));
    case ScenarioType::Drift:
        return Loc::Format("sc.goal.drift", Points(_s.target), t);
    case ScenarioType::CrashTest:
        return Loc::Format("sc.goal.crash", Points(_s.target), t);
    case ScenarioType::Stunt:
        // The unit is part of the sentence itself, so the bare number goes in here and not the
        // text from Seconds.
        return Loc::Format("sc.goal.stunt", Platform::TextFormat::FormatValue(_s.target, "0.#"), t);
    case ScenarioType::Delivery:
        return Loc::Format("sc.goal.delivery", Whole(_s.damageLimit), t);
    case ScenarioType::Bulldozer:
        return Loc::Format("sc.goal.bulldozer", Whole(_s.target), t);
    }
    // Reached only for a type that none of the cases names.
    return "";
}

std::string ScenarioStrings::Mark(const ScenarioStage& _s, int _stars) {
    const bool time = TimeType(_s.type);
    // Any count other than 2 or 3 gets the one-star value. A Bulldozer stage therefore shows its
    // time limit here, not the number of crates in target, and a Race with target 3 shows "3rd".
    const float m = _stars == 2 ? _s.star2 : _stars == 3 ? _s.star3 : time ? _s.timeLimit : _s.target;
    if (time) return Short(m);
    switch (_s.type) {
    case ScenarioType::Race:
        return Ordinal(Whole(m));
    case ScenarioType::Stunt:
        return Seconds(m, "0.#");
    // Drift and CrashTest end up here; the time types have already returned.
    default:
        return Points(m);
    }
}

std::string ScenarioStrings::Value(const ScenarioStage& _s, float _v) {
    if (TimeType(_s.type)) return Time(_v);
    switch (_s.type) {
    case ScenarioType::Race:
        // Rounds to the nearest place where Mark truncates, so a result of 1.9999 still reads
        // "2nd". The clamp keeps the value within int, and infinity or NaN becomes 0.
        return Ordinal(static_cast<int>(std::nearbyint(std::clamp(std::isfinite(_v) ? _v : 0.0f, -1e9f, 1e9f))));
    case ScenarioType::Stunt:
        // Results keep one fixed decimal, as in "12.0 s", while Mark drops a zero decimal.
        return Seconds(_v, "0.0");
    default:
        return Points(_v);
    }
}

} // namespace Bentfold::Scenarios
