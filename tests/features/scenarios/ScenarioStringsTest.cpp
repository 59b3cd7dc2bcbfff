/*
 * Checks the career's text table and the functions that turn stages and numbers into player text,
 * in English and Russian. The fixture registers the rows and sets English before a test; the tests
 * then switch the language themselves, and the later calls answer in the new one. The first test
 * pins the table's keys and order, the second the clocks, points and places, and the third the
 * sentences and star marks built from them. The expected texts also fix the rounding, which
 * differs from one function to the next.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "features/scenarios/data/ScenarioStage.h"
#include "features/scenarios/service/ScenarioStrings.h"
#include "game/core/localization/Loc.h"

using Bentfold::Language;
using Bentfold::Loc;
using Bentfold::Scenarios::ScenarioStage;
using Bentfold::Scenarios::ScenarioStrings;
using Bentfold::Scenarios::ScenarioType;

namespace {

// The language is state of Loc that outlives a test, so it is set on both sides of the test body.
// A test may therefore end in Russian.
class ScenarioStringsTest : public testing::Test {
protected:
    // The rows are registered before a text is asked for, as the tests look keys up through Loc as
    // well as through ScenarioStrings.
    void SetUp() override {
        ScenarioStrings::Register();
        Loc::SetLanguage(Language::English);
    }
    // Runs after a failed ASSERT in the body too, so a test stopped while in Russian does not pass
    // that language on to the next one.
    void TearDown() override { Loc::SetLanguage(Language::English); }

    // The limit of 90 seconds is what appears as 1:30 in the goals and as the one-star mark of the
    // timed types. The other fields keep their defaults until a test sets them.
    static ScenarioStage Stage(ScenarioType _type) {
        ScenarioStage stage;
        stage.type = _type;
        stage.timeLimit = 90.0f;
        return stage;
    }
};

} // namespace

// Pins keys and order row by row, then samples a few texts through Loc. A row that is added,
// removed or moved has to be changed in this list as well.
TEST_F(ScenarioStringsTest, EveryRowInOrderWithRealRussian) {
    const std::vector<std::string> keys = {"sc.tab",
                                           "sc.title",
                                           "sc.career",
                                           "sc.stages",
                                           "sc.reward",
                                           "sc.received",
                                           "sc.owned",
                                           "sc.reward_car",
                                           "sc.complete",
                                           "sc.locked",
                                           "sc.start",
                                           "sc.best",
                                           "sc.goal",
                                           "sc.stars",
                                           "sc.lent",
                                           "sc.map",
                                           "sc.all_stages",
                                           "sc.goal.run",
                                           "sc.goal.course",
                                           "sc.goal.race",
                                           "sc.goal.sprint",
                                           "sc.goal.drift",
                                           "sc.goal.crash",
                                           "sc.goal.stunt",
                                           "sc.goal.delivery",
                                           "sc.goal.bulldozer",
                                           "sc.hud.checkpoint",
                                           "sc.hud.lap",
                                           "sc.hud.place",
                                           "sc.hud.score",
                                           "sc.hud.hits",
                                           "sc.hud.crates",
                                           "sc.hud.air",
                                           "sc.hud.go",
                                           "sc.hud.gate",
                                           "sc.hud.lapdone",
                                           "sc.hud.combo_lost",
                                           "sc.hud.next_gate",
                                           "sc.hud.finish",
                                           "sc.hud.zone",
                                           "sc.result.win",
                                           "sc.result.lose",
                                           "sc.result.time",
                                           "sc.result.place",
                                           "sc.result.score",
                                           "sc.result.record",
                                           "sc.result.newcar",
                                           "sc.result.newcar_hint",
                                           "sc.result.next",
                                           "sc.result.retry",
                                           "sc.result.garage",
                                           "sc.fail.time",
                                           "sc.fail.place",
                                           "sc.fail.score",
                                           "sc.fail.cargo",
                                           "sc.fail.fell",
                                           "sc.unlock"};
    // An ASSERT, because the loop below indexes the rows by the key list's length and would read
    // past the end of a shorter table. The number stands apart from that list, so a new row means
    // changing both.
    ASSERT_EQ(ScenarioStrings::entries().size(), 57u);
    for (size_t i = 0; i < keys.size(); ++i) {
        const ScenarioStrings::Row& row = ScenarioStrings::entries()[i];
        EXPECT_EQ(row.key, keys[i]);
        // Every Russian text but the bare placeholders holds Cyrillic (its UTF-8 lead bytes 0xD0, 0xD1).
        const std::string ru = row.ru;
        if (ru != "{0} / {1}") {
            // find_first_of looks for either byte at any position, so a text that mixes Cyrillic
            // with digits, placeholders or Latin letters passes. One left wholly in English fails
            // and prints its key.
            EXPECT_NE(ru.find_first_of("\xD0\xD1"), std::string::npos) << row.key;
        }
    }
    EXPECT_EQ(Loc::Get("sc.reward_car"), "REWARD CAR");
    EXPECT_EQ(Loc::Get("sc.fail.place"), "You did not make the podium");
    // 1.25 is exact in a float, so this is a true half and it goes up to 1.3; rounding to even
    // would give 1.2.
    EXPECT_EQ(Loc::Format("sc.hud.air", 1.25f, 4.0f), "Air 1.3 / 4.0 s");
    Loc::SetLanguage(Language::Russian);
    EXPECT_EQ(Loc::Get("sc.result.win"), "Победа!");
}

// Time, Short, Points and Ordinal each treat fractions or endings in their own way, and the values
// here are picked where a different rule would give a different text.
TEST_F(ScenarioStringsTest, ClocksPointsAndPlaces) {
    struct Clock {
        float seconds;
        const char* time;
        const char* shortTime;
    };
    // Time cuts to tenths: 83.47 gives 1:23.4, not 1:23.5, and 59.99 stays 0:59.9 instead of
    // reaching the next minute. Short goes up to the next whole second: 59.2 becomes 60 and shows
    // as 1:00, while exactly 90 stays 1:30. A negative time gives dashes.
    for (const Clock& c :
         {Clock{83.47f, "1:23.4", "1:24"}, Clock{-1.0f, "--:--", "0:-1"}, Clock{0.0f, "0:00.0", "0:00"},
          Clock{59.99f, "0:59.9", "1:00"}, Clock{59.2f, "0:59.2", "1:00"}, Clock{90.0f, "1:30.0", "1:30"},
          Clock{89.25f, "1:29.2", "1:30"}}) {
        EXPECT_EQ(ScenarioStrings::Time(c.seconds), c.time) << c.seconds;
        // Short is compared from zero up; the dashes for a negative value are a rule of Time.
        if (c.seconds >= 0.0f) {
            EXPECT_EQ(ScenarioStrings::Short(c.seconds), c.shortTime) << c.seconds;
        }
    }
    // Points rounds halves to the even number and parts the thousands with a space: 2500.5 goes
    // down to 2 500, but 2501.5 goes up to 2 502.
    EXPECT_EQ(ScenarioStrings::Points(2500.5f), "2 500");
    EXPECT_EQ(ScenarioStrings::Points(2501.5f), "2 502");
    EXPECT_EQ(ScenarioStrings::Points(2.5f), "2");
    EXPECT_EQ(ScenarioStrings::Points(4500.0f), "4 500");
    EXPECT_EQ(ScenarioStrings::Points(1234567.0f), "1 234 567");
    struct Place {
        int place;
        const char* en;
    };
    // The last two digits decide before the last one does: 11, 12, 13 and 111 take th, while 21,
    // 22 and 23 take st, nd and rd.
    for (const Place& p :
         {Place{1, "1st"}, Place{2, "2nd"}, Place{3, "3rd"}, Place{4, "4th"}, Place{11, "11th"}, Place{12, "12th"},
          Place{13, "13th"}, Place{21, "21st"}, Place{22, "22nd"}, Place{23, "23rd"}, Place{111, "111th"}}) {
        Loc::SetLanguage(Language::English);
        EXPECT_EQ(ScenarioStrings::Ordinal(p.place), p.en);
        // Ordinal reads the current language at the call, so each place is asked for twice with a
        // switch between. The Russian ending is the same for all these numbers.
        Loc::SetLanguage(Language::Russian);
        EXPECT_EQ(ScenarioStrings::Ordinal(p.place), std::to_string(p.place) + "-м");
    }
}

// Builds a stage for each goal wording and checks the goal, the marks for stars and the display of
// a reached value. Some stages are copies with a few fields changed, so an edit to the first one
// carries over to its copies.
TEST_F(ScenarioStringsTest, GoalsMarksAndValuesInBothLanguages) {
    ScenarioStage sprint = Stage(ScenarioType::Race);
    sprint.target = 3.0f;
    ScenarioStage race = sprint;
    // A looped race adds its lap count to the sentence; the sprint it is copied from, with the
    // same type and target, has none.
    race.loop = true;
    race.laps = 2;
    race.star2 = 2.0f;
    ScenarioStage run = Stage(ScenarioType::CheckpointRun);
    // The goal shows how many entries there are, here 3, and not their values.
    run.checkpoints = {1, 2, 3};
    run.star2 = 70.0f;
    ScenarioStage course = run;
    // The type stays CheckpointRun; this flag alone turns the goal from counting checkpoints to
    // reaching the finish without a fall.
    course.failOnFall = true;
    ScenarioStage stunt = Stage(ScenarioType::Stunt);
    stunt.target = 2.5f;
    stunt.star3 = 4.26f;
    ScenarioStage drift = Stage(ScenarioType::Drift);
    drift.target = 3000.0f;
    drift.star3 = 8000.0f;
    ScenarioStage crash = Stage(ScenarioType::CrashTest);
    crash.target = 2000.0f;
    ScenarioStage delivery = Stage(ScenarioType::Delivery);
    // The hit limit is cut to a whole number, so 3.9 reads as at most 3 hard hits.
    delivery.damageLimit = 3.9f;
    ScenarioStage bulldozer = Stage(ScenarioType::Bulldozer);
    bulldozer.target = 4.0f;
    bulldozer.star3 = 75.0f;

    EXPECT_EQ(ScenarioStrings::Goal(sprint), "Finish 3rd or better");
    EXPECT_EQ(ScenarioStrings::Goal(race), "Finish 3rd or better (2 laps)");
    EXPECT_EQ(ScenarioStrings::Goal(run), "Pass 3 checkpoints in 1:30");
    EXPECT_EQ(ScenarioStrings::Goal(course), "Reach the finish in 1:30 without falling into the water");
    EXPECT_EQ(ScenarioStrings::Goal(stunt), "Stay 2.5 s in the air in 1:30");
    EXPECT_EQ(ScenarioStrings::Goal(drift), "Score 3 000 drift points in 1:30");
    EXPECT_EQ(ScenarioStrings::Goal(crash), "Score 2 000 crash points in 1:30");
    EXPECT_EQ(ScenarioStrings::Goal(delivery), "Deliver the load in 1:30 with at most 3 hard hits");
    EXPECT_EQ(ScenarioStrings::Goal(bulldozer), "Push 4 crates into the zone in 1:30");
    // A type value without a wording gives an empty text.
    EXPECT_EQ(ScenarioStrings::Goal(Stage(static_cast<ScenarioType>(9))), "");

    // The second argument is the star. One star uses the stage's own condition: the target for the
    // stunt, 2.5 s, but the time limit for the run, 1:30. Two and three stars use star2 and star3,
    // so 4.26 shows as 4.3 s.
    EXPECT_EQ(ScenarioStrings::Mark(stunt, 3), "4.3 s");
    EXPECT_EQ(ScenarioStrings::Mark(stunt, 1), "2.5 s");
    EXPECT_EQ(ScenarioStrings::Mark(run, 2), "1:10");
    EXPECT_EQ(ScenarioStrings::Mark(run, 1), "1:30");
    EXPECT_EQ(ScenarioStrings::Mark(race, 2), "2nd");
    EXPECT_EQ(ScenarioStrings::Mark(drift, 3), "8 000");
    // The bulldozer's target counts crates, yet its marks are times: 75 seconds show as 1:15.
    EXPECT_EQ(ScenarioStrings::Mark(bulldozer, 3), "1:15");

    // A reached time keeps its tenths, as in Time, whereas a mark is shown in whole seconds. The
    // type picks the format, so the same kind of float becomes a clock, a place, seconds in the
    // air or points.
    EXPECT_EQ(ScenarioStrings::Value(run, 83.47f), "1:23.4");
    EXPECT_EQ(ScenarioStrings::Value(race, 2.5f), "2nd");
    EXPECT_EQ(ScenarioStrings::Value(stunt, 3.46f), "3.5 s");
    EXPECT_EQ(ScenarioStrings::Value(crash, 2500.5f), "2 500");

    // The same stages are asked again after the switch, since the texts are made at each call. The
    // numbers keep their form, decimal point included; the words and units change.
    Loc::SetLanguage(Language::Russian);
    EXPECT_EQ(ScenarioStrings::Goal(sprint), "Финишируйте 3-м или выше");
    EXPECT_EQ(ScenarioStrings::Goal(race), "Финишируйте 3-м или выше (кругов: 2)");
    EXPECT_EQ(ScenarioStrings::Goal(stunt), "Продержитесь в воздухе 2.5 с за 1:30");
    EXPECT_EQ(ScenarioStrings::Mark(stunt, 3), "4.3 с");
    EXPECT_EQ(ScenarioStrings::Value(stunt, 3.46f), "3.5 с");
    EXPECT_EQ(ScenarioStrings::Value(race, 1.0f), "1-м");
}
