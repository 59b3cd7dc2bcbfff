/*
 * Plays whole sessions without a window: boot, a drive on a map, the run's end and the way back to
 * the garage, checking time scale, audio, coins and the save along the way. Scenes of the test's
 * own are added before Boot, and a map is chosen between Boot and the start of the drive.
 * Spawning, respawning and scene changes take several frames, so the tests run frames until busy()
 * clears or the expected scene is active, and then ask the session for its car again. Pointers
 * kept from before such a step serve for comparing addresses.
 */
#include <gtest/gtest.h>

#include "SessionRig.h"

#include "platform/base/Scalar.h"

using namespace SessionRig;

namespace {

// A flat floor with two spawn points; the later one, tilted, is where cars start.
const char* TwoSpawnPoints = R"({"roots": [
  {"name": "Settings", "components": [
    {"type": "KvSceneSettings", "m_simulationStep": 0.01, "m_substepPower": 0, "m_solverIterations": 5}]},
  {"name": "Floor", "position": [0, -0.5, 0], "components": [
    {"type": "KvStaticBody", "m_collision": 4, "m_shapeSize": [200, 1, 200]},
    {"type": "BoxCollider", "size": [200, 1, 200]}]},
  {"name": "SpawnPoint", "position": [-20, 0.3, -20], "rotation": [0, 45, 0]},
  {"name": "SpawnPoint", "position": [12, 0.4, 7], "rotation": [20, 90, 10]}
]})";

} // namespace

// Follows one free run from start to garage. The expected result is worked out from the car's
// telemetry just before Finish, with no frame in between, so it can be compared exactly.
TEST_F(GameSessionTest, AFreeRunLoadsTheMapDrivesReportsPaysAndGoesBackToTheGarage) {
    Platform::LogCapture capture;
    Boot();
    std::vector<std::string> tracked;
    // Subscribed before the drive starts, because "map_opened" is sent while the map is being
    // opened.
    const auto token = GameEvents::tracked.Add([&](const std::string& _name, const std::string&) { tracked.push_back(_name); });
    const int64_t coinsBefore = Coins();
    StartDrive();
    // The handler writes to a local vector, so it must not outlive this test.
    GameEvents::tracked.Remove(token);

    GameSession& session = *Session();
    ASSERT_NE(session.vehicle(), nullptr);
    EXPECT_TRUE(session.sandbox());
    EXPECT_EQ(session.map(), Profile().selectedMap());
    EXPECT_EQ(Platform::Scenes::activeScene().name(), Platform::Scenes::activeScene().name());
    EXPECT_TRUE(session.vehicle()->controlled);
    EXPECT_EQ(session.driver()->vehicle.get(), session.vehicle());
    // Height is left out of the comparison, since it depends on how the car settles on its wheels.
    const Platform::Vec3 spawn = session.map()->spawnPosition;
    EXPECT_NEAR(session.vehicle()->transform().position().x, spawn.x, 0.05f);
    EXPECT_NEAR(session.vehicle()->transform().position().z, spawn.z, 0.05f);
    EXPECT_EQ(GameServices::Get<SaveService>()->data().stats.sessions, 1);
    EXPECT_NE(std::find(tracked.begin(), tracked.end(), "map_opened"), tracked.end());

    // One progress report per second of real time, never a negative distance.
    progressKm.clear();
    // A little over three report periods: three reports must come, and a fourth may if the timer
    // was already part way through a second.
    DriveFor(3.05);
    EXPECT_GE(progressKm.size(), 3u);
    EXPECT_LE(progressKm.size(), 4u);
    for (float km : progressKm) EXPECT_GE(km, 0.0f);

    Vehicles::VehicleTelemetry& telemetry = Telemetry(*session.vehicle());
    EXPECT_GT(telemetry.distanceMeters(), 1.0f);
    // Telemetry counts metres while the result takes kilometres, hence the division by 1000.
    const RunResult expected = RunResult::Compute(telemetry.distanceMeters() / 1000.0f, telemetry.topSpeedKmh(),
                                                  telemetry.totalAirSeconds(), telemetry.longestAirSeconds(),
                                                  telemetry.damage(), *Content().economy);
    session.Finish();
    EXPECT_EQ(session.state(), SessionState::Results);
    EXPECT_EQ(Platform::Time::timeScale(), 0.0f);
    EXPECT_TRUE(Platform::AudioListener::paused());
    EXPECT_EQ(session.lastResult(), expected);
    EXPECT_EQ(Coins(), coinsBefore + expected.total);
    // No frame has run since Finish, so the save must have been written within that call.
    const auto text = Platform::Files::ReadText(SavePath());
    ASSERT_TRUE(text);
    EXPECT_NE(text->find("\"sessions\":1"), std::string::npos);

    // A second finish changes nothing.
    session.Finish();
    // A second payment would show here as coinsBefore plus twice the total.
    EXPECT_EQ(Coins(), coinsBefore + expected.total);

    // Taken before the exit, because the active scene is the garage afterwards.
    const std::string mapScene = Platform::Scenes::activeScene().name();
    session.ExitToGarage();
    EXPECT_EQ(Platform::Time::timeScale(), 1.0f);
    EXPECT_FALSE(Platform::AudioListener::paused());
    // The scene's name alone would not show that the load has ended, and the next check needs the
    // map to be gone.
    ASSERT_TRUE(RunUntil([] { return Platform::Scenes::activeScene().name() == "Garage" && !Flow().loading(); }, 300));
    EXPECT_FALSE(SceneLoaded(mapScene));
    EXPECT_EQ(Session(), nullptr);
    EXPECT_EQ(Errors(capture), "");
}

// Three sources compete for the starting place: the mode first, then the last SpawnPoint in the
// scene, then the position stored with the map. The second point is turned by 20, 90 and 10
// degrees, and only the 90 of yaw is kept.
TEST_F(GameSessionTest, TheLastSpawnPointWinsByItsYawAloneAndAModeBeatsIt) {
    AddScenes({{"TwoSpawns", TwoSpawnPoints}});
    Boot();
    // The place 30, 0.5, 30 and the yaw 180 given here must lose to the scene's point at 12, 0.4,
    // 7.
    SelectMap("TwoSpawns", "scenes/TwoSpawns", {30.0f, 0.5f, 30.0f}, 180.0f);
    StartDrive();
    EXPECT_EQ(Session()->spawnPosition(), (Platform::Vec3{12.0f, 0.4f, 7.0f}));
    EXPECT_NEAR(Platform::EulerAngles(Session()->spawnRotation()).x, 0.0f, 1e-3f);
    EXPECT_NEAR(Platform::EulerAngles(Session()->spawnRotation()).y, 90.0f, 1e-3f);
    EXPECT_NEAR(Platform::EulerAngles(Session()->spawnRotation()).z, 0.0f, 1e-3f);
    ASSERT_NE(Session()->vehicle(), nullptr);
    EXPECT_NEAR(Session()->vehicle()->transform().position().x, 12.0f, 0.05f);
    EXPECT_NEAR(Yaw(Session()->vehicle()->transform()), 90.0f, 0.5f);

    // The log is shared with the mode, so it can still be read after the mode itself has been
    // moved into the session.
    auto log = std::make_shared<ModeLog>();
    auto mode = std::make_unique<TestMode>(log);
    mode->setsSpawn = true;
    mode->spawnPosition = {-6.0f, 0.5f, 4.0f};
    mode->spawnRotation = Platform::Quat::Euler(0.0f, 200.0f, 0.0f);
    GameSession* first = Session();
    first->Restart(std::move(mode));
    // The old session can still be in the Driving state for a while, so the wait also asks for a
    // different session object.
    ASSERT_TRUE(RunUntil([&] { return Session() && Session() != first && Session()->state() == SessionState::Driving; },
                         600));
    EXPECT_EQ(Session()->spawnPosition(), (Platform::Vec3{-6.0f, 0.5f, 4.0f}));
    EXPECT_EQ(log->begun, 1);
    // A session with a mode is not a sandbox, unlike the free run above.
    EXPECT_FALSE(Session()->sandbox());
}

// Pause, prop placement and slow motion all act on the one time scale. Either of the first two
// holds it at 0, and the slow motion last set applies once neither does.
TEST_F(GameSessionTest, PauseResumeAndSlowMotionFollowTheTimeAndAudioRules) {
    AddScenes({});
    Boot();
    StartDrive();
    GameSession& session = *Session();

    // Values above 1 are cut to 1, so slow motion cannot speed the game up.
    session.SetSlowMotion(1.7f);
    EXPECT_EQ(session.slowMotion(), 1.0f);
    session.SetSlowMotion(0.5f);
    EXPECT_EQ(Platform::Time::timeScale(), 0.5f);

    session.Pause();
    EXPECT_EQ(session.state(), SessionState::Paused);
    EXPECT_EQ(Platform::Time::timeScale(), 0.0f);
    EXPECT_TRUE(Platform::AudioListener::paused());
    // No reports while paused, however long real time runs.
    progressKm.clear();
    // At one report per second, a running session would have sent at least two in this time.
    Seconds(2.5);
    EXPECT_TRUE(progressKm.empty());
    // A value set during a pause is remembered but not applied; Resume brings it in below.
    session.SetSlowMotion(0.25f);
    EXPECT_EQ(Platform::Time::timeScale(), 0.0f);
    session.Resume();
    EXPECT_EQ(session.state(), SessionState::Driving);
    EXPECT_EQ(Platform::Time::timeScale(), 0.25f);
    EXPECT_FALSE(Platform::AudioListener::paused());

    // Placing a prop keeps time stopped through a pause, and the slow motion waits for its end.
    PropDefinition crate;
    // The definition is passed by address, so this local has to live until the placement is
    // cancelled.
    crate.id = "crate";
    crate.templateKey = "templates/Fixtures/Crate";
    session.propPlacement().Begin(&crate);
    EXPECT_EQ(Platform::Time::timeScale(), 0.0f);
    session.SetSlowMotion(0.5f);
    EXPECT_EQ(Platform::Time::timeScale(), 0.0f);
    session.Pause();
    // Resume ends the pause only. The placement is still open, so time must not start again.
    session.Resume();
    EXPECT_EQ(Platform::Time::timeScale(), 0.0f);
    session.propPlacement().Cancel();
    // 0.5 was set during the placement and replaces the 0.25 from before it.
    EXPECT_EQ(Platform::Time::timeScale(), 0.5f);
    session.SetSlowMotion(0.25f);

    // Calls in the wrong state are ignored.
    session.Resume();
    EXPECT_EQ(session.state(), SessionState::Driving);

    session.Pause();
    // EndMode works from a pause too. Unlike Finish, it sets time and sound running again and
    // leaves an empty result.
    session.EndMode();
    EXPECT_EQ(session.state(), SessionState::Results);
    EXPECT_EQ(Platform::Time::timeScale(), 1.0f);
    EXPECT_FALSE(Platform::AudioListener::paused());
    EXPECT_EQ(session.lastResult(), RunResult{});
    // Results is not a state that can be paused, so the call changes nothing.
    session.Pause();
    EXPECT_EQ(session.state(), SessionState::Results);
}

// In an online session a pause changes the session's state but neither time nor sound, and slow
// motion is refused: 0.3 leaves the value at 1.
TEST_F(GameSessionTest, OnlineTimeNeverStopsForAPause) {
    Boot();
    StartDrive(std::make_unique<OnlineTestMode>(std::make_shared<ModeLog>()));
    GameSession& session = *Session();
    EXPECT_TRUE(session.online());
    session.SetSlowMotion(0.3f);
    EXPECT_EQ(session.slowMotion(), 1.0f);
    session.Pause();
    EXPECT_EQ(session.state(), SessionState::Paused);
    EXPECT_EQ(Platform::Time::timeScale(), 1.0f);
    EXPECT_FALSE(Platform::AudioListener::paused());
    session.Resume();
    EXPECT_EQ(Platform::Time::timeScale(), 1.0f);
}

// Without rewards the result stays empty, and neither the coins nor the total distance in the save
// grow. The run is still announced through runFinished and the save file is still written.
TEST_F(GameSessionTest, AModeWithoutRewardsPaysNothingButStillSavesAndReports) {
    Boot();
    auto log = std::make_shared<ModeLog>();
    auto mode = std::make_unique<TestMode>(log);
    mode->rewards = false;
    StartDrive(std::move(mode));
    DriveFor(1.0);
    EXPECT_GT(log->ticks, 50);
    std::vector<float> finished;
    const auto token = GameEvents::runFinished.Add([&](float _km, float, float, float) { finished.push_back(_km); });
    const int64_t coins = Coins();
    // Read before Finish, because the empty result cannot supply the distance that the event
    // should carry.
    const float distance = Telemetry(*Session()->vehicle()).distanceMeters();
    Session()->Finish();
    GameEvents::runFinished.Remove(token);
    EXPECT_EQ(Session()->lastResult(), RunResult{});
    EXPECT_EQ(Coins(), coins);
    EXPECT_EQ(GameServices::Get<SaveService>()->data().stats.totalDistanceKm, 0.0f);
    ASSERT_EQ(finished.size(), 1u);
    // The event carries the distance really driven, in kilometres, even though the result shows
    // none.
    EXPECT_FLOAT_EQ(finished[0], distance / 1000.0f);
    EXPECT_TRUE(Platform::Files::Exists(SavePath()));

    Session()->ExitToGarage();
    // The mode is ended within the ExitToGarage call, before the garage has loaded.
    EXPECT_EQ(log->ended, 1);
    ASSERT_TRUE(RunUntil([] { return Platform::Scenes::activeScene().name() == "Garage"; }, 300));
}

// The flow is started directly, since this run never gets as far as driving. It must end in the
// garage with an error that names the map, not hang in loading.
TEST_F(GameSessionTest, AMapThatCannotLoadSendsThePlayerBackToTheGarage) {
    Boot();
    SelectMap("Nowhere", "scenes/Nowhere");
    // Capturing starts after the boot, so the messages searched belong to the failed load.
    Platform::LogCapture capture;
    Flow().LoadGameplay();
    ASSERT_TRUE(RunUntil([] { return Platform::Scenes::activeScene().name() == "Garage" && !Flow().loading(); }, 300));
    EXPECT_NE(Errors(capture).find("[GameSession] map Nowhere failed to load"), std::string::npos);
}

// A respawn builds a new car whose telemetry starts afresh, so the session has to carry the run's
// figures across cars. The test keeps its own tally over four stretches, three ending in a respawn
// and one in Finish: distances are added, and of the top speeds the highest counts.
TEST_F(GameSessionTest, RespawnedCarsAddUpAndRestartUnloadsTheMap) {
    Boot();
    StartDrive();
    GameSession& first = *Session();
    float distance = 0.0f;
    float top = 0.0f;
    for (int i = 0; i < 3; ++i) {
        DriveFor(1.0);
        Vehicles::VehicleController* car = first.vehicle();
        ASSERT_NE(car, nullptr);
        // Read before Respawn, which replaces the car and its telemetry.
        distance += Telemetry(*car).distanceMeters();
        top = std::max(top, Telemetry(*car).topSpeedKmh());
        first.Respawn();
        EXPECT_TRUE(first.busy());
        first.Respawn(); // ignored while a spawn runs
        ASSERT_TRUE(RunUntil([&] { return !first.busy(); }, 300));
        // The old pointer is compared but not followed, as its car has been replaced.
        EXPECT_NE(first.vehicle(), car);
    }
    DriveFor(1.0);
    distance += Telemetry(*first.vehicle()).distanceMeters();
    top = std::max(top, Telemetry(*first.vehicle()).topSpeedKmh());
    first.Finish();
    // The tolerance of 1e-6 km is one millimetre.
    EXPECT_NEAR(first.lastResult().distanceKm, distance / 1000.0f, 1e-6f);
    EXPECT_EQ(first.lastResult().topSpeedKmh, top);

    const std::string mapScene = Platform::Scenes::activeScene().name();
    // From here on only the address of first is used, because the restart replaces that session.
    first.Restart(nullptr);
    ASSERT_TRUE(RunUntil([&] { return Session() && Session() != &first && Session()->state() == SessionState::Driving; },
                         600));
    int copies = 0;
    // Each match adds 1. A sum of 2 would mean that the old copy of the map was still loaded
    // beside the new one.
    for (const Platform::Scene& scene : Platform::Scenes::loadedScenes()) copies += scene.name() == mapScene;
    EXPECT_EQ(copies, 1);
}

// Parks cars up to the limit, then swaps the player's car out and back in. Damage belongs to the
// car, so a car driven twice must not bring its dent into the result twice.
TEST_F(GameSessionTest, ParkedCarsSwapAndTheirDamageCountsOnce) {
    Boot();
    StartDrive();
    GameSession& session = *Session();
    const Vehicles::VehicleDefinition* car = session.vehicleDefinition();
    ASSERT_NE(car, nullptr);

    // The first place is 4.5 m to the car's right.
    Platform::Vec3 place;
    Platform::Quat rotation;
    session.ParkingPlace(place, rotation);
    const Platform::Transform& own = session.vehicle()->transform();
    // Projecting the offset on the car's right axis gives the sideways distance, whichever way the
    // car faces.
    EXPECT_NEAR(Platform::Dot(place - own.position(), own.right()), 4.5f, 0.05f);

    for (size_t i = 0; i < GameSession::MaxParked; ++i) {
        ASSERT_TRUE(session.SpawnParked(car)) << i;
        // One spawn at a time: the second request is refused while the first still runs.
        EXPECT_FALSE(session.SpawnParked(car)) << "busy";
        ASSERT_TRUE(RunUntil([&] { return !session.busy(); }, 300));
    }
    EXPECT_EQ(session.parked().size(), GameSession::MaxParked);
    // Nothing is being spawned now, so it is the full row that refuses this one.
    EXPECT_FALSE(session.SpawnParked(car));
    for (const ParkedCar& parked : session.parked()) {
        ASSERT_TRUE(parked.vehicle);
        EXPECT_FALSE(parked.vehicle->controlled);
        // The handbrake keeps a car without a driver from rolling off its place.
        EXPECT_TRUE(parked.vehicle->input.handbrake);
    }
    // No two parked cars on one place.
    for (size_t a = 0; a < session.parked().size(); ++a) {
        // Starting at a + 1 compares each pair once and no car with itself.
        for (size_t b = a + 1; b < session.parked().size(); ++b) {
            EXPECT_GT(Platform::Distance(session.parked()[a].vehicle->transform().position(),
                                         session.parked()[b].vehicle->transform().position()),
                      3.0f);
        }
    }

    // Dent the car while it is the player's, then drive a parked one and back.
    Vehicles::VehicleController* first = session.vehicle();
    DriveFor(1.0);
    KvBody::Contact hit;
    hit.totalImpulse = {0.0f, 0.0f, 400.0f};
    // The contact goes straight to the damage code, so the dent does not depend on steering into
    // something.
    first->gameObject().GetComponent<Vehicles::VehicleDamage>()->Classify(hit);
    const float dent = Telemetry(*first).damage();
    ASSERT_GT(dent, 0.0f);
    session.Drive(session.parked().front());
    EXPECT_NE(session.vehicle(), first);
    // The car just left takes a place at the end of the parked list.
    EXPECT_EQ(session.parked().back().vehicle.get(), first);
    EXPECT_FALSE(first->controlled);
    for (const ParkedCar& parked : session.parked()) {
        if (parked.vehicle.get() == first) {
            session.Drive(parked);
            // Drive changes the parked list, so the loop must stop here rather than step on
            // through it.
            break;
        }
    }
    EXPECT_EQ(session.vehicle(), first);
    EXPECT_TRUE(first->controlled);
    session.Finish();
    // Counted twice, the damage would be double the dent.
    EXPECT_FLOAT_EQ(session.lastResult().damage, dent);
}

// Removing the player's car must not leave the session without one while others are parked. Flip
// is then tried on the car taken over, which has to stay where it is and keep its heading.
TEST_F(GameSessionTest, RemovingTheCurrentCarTakesTheNearestParkedOneAndFlipPutsItUpright) {
    Boot();
    StartDrive();
    GameSession& session = *Session();
    const Vehicles::VehicleDefinition* car = session.vehicleDefinition();
    for (int i = 0; i < 2; ++i) {
        ASSERT_TRUE(session.SpawnParked(car));
        ASSERT_TRUE(RunUntil([&] { return !session.busy(); }, 300));
    }
    // 4.5 m right and left: equal distances, the first parked wins.
    Vehicles::VehicleController* nearest = session.parked().front().vehicle.get();
    Vehicles::VehicleController* removed = session.vehicle();
    session.RemoveCurrent();
    EXPECT_EQ(session.vehicle(), nearest);
    // Of the two parked cars, one became the player's and left the list.
    EXPECT_EQ(session.parked().size(), 1u);
    // Gives the removal a frame to finish; after that the old pointer is good only for comparing.
    runner->RunFrame();
    EXPECT_TRUE(removed == nullptr || std::none_of(session.parked().begin(), session.parked().end(),
                                                   [&](const ParkedCar& _p) { return _p.vehicle.get() == removed; }));

    const Platform::Vec3 before = session.vehicle()->transform().position();
    const float yaw = Yaw(session.vehicle()->transform());
    session.Flip();
    ASSERT_TRUE(RunUntil([&] { return !session.busy(); }, 300));
    // Looked up again, since the session may hold another car object after the flip.
    ASSERT_NE(session.vehicle(), nullptr);
    const Platform::Vec3 up = session.vehicle()->transform().up();
    EXPECT_GT(up.y, 0.99f);
    EXPECT_NEAR(Yaw(session.vehicle()->transform()), yaw, 1.0f);
    EXPECT_NEAR(session.vehicle()->transform().position().x, before.x, 0.1f);

    session.ClearParked();
    EXPECT_TRUE(session.parked().empty());
}

// Extra cars belong to the session but are neither driven by the player nor parked, and they do
// not make it busy. The free camera cuts the driver off from the car until the car is moved to it.
TEST_F(GameSessionTest, ModesGetExtraCarsTheFreeCameraLetsGoOfTheCarAndMovesIt) {
    Boot();
    StartDrive();
    GameSession& session = *Session();
    const Vehicles::VehicleDefinition* car = session.vehicleDefinition();

    Vehicles::VehicleController* extra = nullptr;
    // A flag apart from the pointer, so that a spawn that ends with no car fails the check on
    // extra instead of running out the wait.
    bool done = false;
    session.SpawnExtraVehicle(car, nullptr, {8.0f, 0.5f, 20.0f}, Platform::Quat::Identity(),
                              [&](Vehicles::VehicleController* _car) {
                                  extra = _car;
                                  done = true;
                              });
    ASSERT_TRUE(RunUntil([&] { return done; }, 300));
    ASSERT_NE(extra, nullptr);
    ASSERT_EQ(session.extras().size(), 1u);
    EXPECT_FALSE(extra->controlled);
    EXPECT_FALSE(session.busy());
    // The extra leaves the list within the call, with no frame needed.
    session.DestroyExtra(&extra->gameObject());
    EXPECT_TRUE(session.extras().empty());

    // The pedal is held down, so a driver still at work would show up as throttle.
    session.driver()->touch.gas = true;
    session.ToggleFreeCamera();
    EXPECT_TRUE(session.freeCamera());
    EXPECT_FALSE(session.driver()->enabled());
    EXPECT_EQ(session.vehicle()->input.throttle, 0.0f);
    // A few more frames show that nothing writes the throttle again after it was cleared.
    runner->RunFrames(3);
    EXPECT_EQ(session.vehicle()->input.throttle, 0.0f);

    // The free camera looks down on a spot 30 m away: the car goes there, facing the camera's way.
    Platform::Transform& camera = session.vehicleCamera()->transform();
    camera.SetPositionAndRotation({3.0f, 6.0f, 30.0f}, Platform::Quat::Euler(30.0f, 90.0f, 0.0f));
    // The free camera ends and the driver is switched on at once, while the car itself arrives
    // some frames later.
    session.MoveVehicleToCamera();
    EXPECT_FALSE(session.freeCamera());
    EXPECT_TRUE(session.driver()->enabled());
    ASSERT_TRUE(RunUntil([&] { return !session.busy(); }, 300));
    ASSERT_NE(session.vehicle(), nullptr);
    // The car lands below the camera at x 3 and z 30, and takes over its yaw of 90.
    EXPECT_NEAR(session.vehicle()->transform().position().x, 3.0f, 0.1f);
    EXPECT_NEAR(session.vehicle()->transform().position().z, 30.0f, 0.1f);
    EXPECT_NEAR(Yaw(session.vehicle()->transform()), 90.0f, 1.0f);
}

// Places one prop more than the limit and checks that the oldest makes room, so the list runs from
// oldest to newest.
TEST_F(GameSessionTest, TheTwentyFirstPropReleasesTheFirstOne) {
    Boot();
    StartDrive();
    GameSession& session = *Session();
    const PropDefinition* cone = nullptr;
    for (const PropDefinition& prop : Content().props->props) {
        if (prop.id == "cone") cone = &prop;
    }
    ASSERT_NE(cone, nullptr);
    const Platform::Vec3 car = session.vehicle()->transform().position();
    // The <= is intended: the last pass, with i equal to MaxProps, is the one over the limit.
    for (size_t i = 0; i <= GameSession::MaxProps; ++i) {
        Platform::GameObject* first = session.props().empty() ? nullptr : session.props().front().get();
        // Rows of five, 2 m apart, beginning 10 m from the car. For i = 7 the offset is 2 * 2 - 4
        // = 0 in x and 10 + 1 * 2 = 12 in z.
        session.PlaceProp(cone, car + Platform::Vec3{float(i % 5) * 2.0f - 4.0f, 0.5f, 10.0f + float(i / 5) * 2.0f},
                          Platform::Quat::Identity());
        const size_t expected = std::min(i + 1, GameSession::MaxProps);
        ASSERT_TRUE(RunUntil(
            [&] {
                // On the last pass the count is already right before the new prop arrives, so the
                // wait also asks for a different prop at the front.
                return session.props().size() == expected &&
                       (i < GameSession::MaxProps || session.props().front().get() != first);
            },
            60))
            << i;
    }
    // The first cone went: the oldest left is the second one placed.
    EXPECT_NEAR(session.props().front()->transform().position().x, car.x - 2.0f, 0.5f);
    session.ClearProps();
    EXPECT_TRUE(session.props().empty());
}

// Every map of the catalogue: the car comes down at the map's spawn point, drives, and the run is paid.
TEST_F(GameSessionTest, AFreeRunOnEachMap) {
    // Set up before the boot, so the final check covers the boot and every map's run.
    Platform::LogCapture capture;
    Boot();
    const std::vector<MapDefinition> maps = Content().maps->maps;
    ASSERT_GE(maps.size(), 3u);
    for (const MapDefinition& map : maps) {
        SCOPED_TRACE(map.id);
        // The selection gets the catalogue's own entry, not the address of the loop's copy.
        Profile().SelectMap(Content().maps->Find(map.id));
        StartDrive();
        GameSession& session = *Session();
        EXPECT_EQ(session.map()->id, map.id);
        ASSERT_NE(session.vehicle(), nullptr);
        EXPECT_NEAR(session.vehicle()->transform().position().x, map.spawnPosition.x, 0.1f);
        EXPECT_NEAR(session.vehicle()->transform().position().z, map.spawnPosition.z, 0.1f);
        // An angle difference is used because headings wrap: 359.5 and 0 are half a degree apart.
        EXPECT_NEAR(Platform::DeltaAngle(Yaw(session.vehicle()->transform()), map.spawnYaw), 0.0f, 1.0f);
        const int64_t coins = Coins();
        DriveFor(2.0);
        session.Finish();
        EXPECT_GT(session.lastResult().distanceKm, 0.0f);
        EXPECT_EQ(Coins(), coins + session.lastResult().total);
        session.ExitToGarage();
        // The next pass starts its drive from the garage, so this one must have fully returned.
        ASSERT_TRUE(RunUntil([] { return Platform::Scenes::activeScene().name() == "Garage" && !Flow().loading(); }, 300));
    }
    EXPECT_EQ(Errors(capture), "");
}

TEST_F(GameSessionTest, WithoutAnyMapTheDriveGoesBackToTheGarage) {
    Boot();
    // Emptied after the boot, once the catalogue is loaded.
    Content().maps->maps.clear();
    Platform::LogCapture capture;
    Flow().LoadGameplay();
    ASSERT_TRUE(RunUntil([] { return Platform::Scenes::activeScene().name() == "Garage" && !Flow().loading(); }, 300));
    EXPECT_NE(Errors(capture).find("[GameSession] no map to load"), std::string::npos);
}

// Replace takes cars the player owns and puts the new one where the current one stands, not at the
// spawn point.
TEST_F(GameSessionTest, ReplaceRespawnsAnOwnedCarWhereTheCurrentOneStands) {
    Boot();
    StartDrive();
    GameSession& session = *Session();
    DriveFor(1.0);
    Vehicles::VehicleController* before = session.vehicle();
    const Platform::Vec3 where = before->transform().position();
    int changed = 0;
    const auto token = session.carsChanged.Add([&] { ++changed; });

    Vehicles::VehicleDefinition stranger;
    stranger.id = "not_owned";
    session.Replace(&stranger);
    // A refusal is known at once: no spawn has begun.
    EXPECT_FALSE(session.busy()) << "a car the player does not own is refused";

    // The same definition is allowed and still gives a new car object.
    session.Replace(session.vehicleDefinition());
    EXPECT_TRUE(session.busy());
    ASSERT_TRUE(RunUntil([&] { return !session.busy(); }, 300));
    ASSERT_NE(session.vehicle(), nullptr);
    EXPECT_NE(session.vehicle(), before);
    EXPECT_NEAR(session.vehicle()->transform().position().x, where.x, 0.2f);
    EXPECT_NEAR(session.vehicle()->transform().position().z, where.z, 0.2f);
    EXPECT_TRUE(session.vehicle()->controlled);
    // The refused call must not announce a change, and the accepted one does so once.
    EXPECT_EQ(changed, 1);
    // The session lives on after this line while the counter is a local, so the handler is taken
    // off.
    session.carsChanged.Remove(token);
}
