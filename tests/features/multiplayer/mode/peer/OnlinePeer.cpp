// One game instance of the two-player test: boots headless in its own data folder, joins room
// "ROOM" on the relay at the given port (the host makes it), starts the online drive, waits for
// the other player's copy, runs its script and writes what it saw, one line per frame:
// "frame <server ms> <own x y z> <copy x y z | - - ->", then a closing "shape" block.
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "GameplayTestSupport.h"
#include "features/multiplayer/mode/OnlineMode.h"
#include "features/multiplayer/runtime/NetCars.h"
#include "features/multiplayer/runtime/NetSession.h"
#include "features/multiplayer/service/OnlineService.h"
#include "features/multiplayer/service/OnlineStrings.h"
#include "game/core/save/SaveIntegrity.h"
#include "game/core/services/GameServices.h"
#include "game/core/services/SceneFlow.h"
#include "game/gameplay/driver/PlayerDriver.h"
#include "game/gameplay/session/GameSession.h"
#include "game/vehicles/VehicleController.h"
#include "platform/base/Mat4.h"
#include "platform/files/Folder.h"
#include "platform/files/Preferences.h"
#include "platform/scene/HeadlessRunner.h"
#include "platform/scene/SceneManager.h"
#include "platform/scene/Scenes.h"
#include "platform/scene/Time.h"
#include "runtime/components/KvConstraint.h"
#include "runtime/components/KvSoftBody.h"
#include "runtime/native/KvNative.h"

using namespace Bentfold;
using namespace Bentfold::Net;
using Bentfold::Gameplay::GameSession;
using Bentfold::Gameplay::SessionState;

namespace {

// Shared by `Until` and the frame loop in `main`, which both advance the same game. It is released
// explicitly at the end of `main`, before the services are cleared.
std::unique_ptr<Platform::HeadlessRunner> s_runner;

// The limit is wall-clock time, so a slow build gets fewer frames rather than more time. The
// condition is tested once more after the limit, because the last frame may have met it.
bool Until(const std::function<bool()>& _done, double _seconds) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(_seconds);
    while (std::chrono::steady_clock::now() < end) {
        if (_done()) return true;
        s_runner->RunFrame();
    }
    return _done();
}

// A missing body is written as three dashes, so each frame line has the same number of fields and
// the reader can tell from the first one. The position is the translation column of the transform.
void WritePosition(std::ofstream& _out, const KvSoftBody* _body) {
    if (!_body) {
        _out << " - - -";
        return;
    }
    const Platform::Mat4 pose = _body->currentTransform();
    _out << ' ' << pose.c3.x << ' ' << pose.c3.y << ' ' << pose.c3.z;
}

// Node offsets in body axes, link plastic values, and whether the last joint is broken.
void WriteShape(std::ofstream& _out, KvSoftBody& _body, KvConstraint* _lastJoint) {
    // The counts go out first because the reader sizes its lists from them. The rotation is undone
    // so that the host's car and the guest's copy can be compared node by node, whichever way each
    // one faces.
    const int32_t count = _body.nodeCount();
    std::vector<Platform::Vec3> nodes(count), velocities(count);
    KvNative::TrussInstanceGetNodes(_body.worldID(), _body.trussInstanceID(), nodes, velocities, 0);
    const Platform::Quat inverse = Platform::Inverse(NetCars::BodyRotation(_body));
    _out << "shape " << count << ' ' << _body.linkCount() << ' ' << (_lastJoint && _lastJoint->isBroken()) << '\n';
    for (const Platform::Vec3& node : nodes) {
        const Platform::Vec3 local = inverse * node;
        _out << local.x << ' ' << local.y << ' ' << local.z << '\n';
    }
    for (int32_t l = 0; l < _body.linkCount(); ++l) _out << _body.linkPlastic()[l] << '\n';
}

// The result becomes the process's exit code, which the parent test expects to be 0.
int Fail(const char* _why) {
    std::fprintf(stderr, "peer: %s\n", _why);
    return 2;
}

} // namespace

int main(int _argc, char** _argv) {
    if (_argc != 5) return Fail("usage: peer <port> <host|guest> <data folder> <output file>");
    const std::string port = _argv[1];
    const bool host = std::string(_argv[2]) == "host";
    const std::string folder = _argv[3];
    std::filesystem::create_directories(folder);

    // The folders are set before preferences, services and scenes are touched, so the two peers on
    // one machine do not share saved data.
    Platform::Folder::Data().SetPath(folder);
    Platform::Folder::Content().SetPath(BENTFOLD_CONTENT_DIR);
    Platform::Preferences prefs(folder + "/prefs.json");
    SaveIntegrity::UsePreferences(&prefs);
    GameServices::Clear();
    // Equal to the step given to the runner below, so one frame covers one physics step.
    Platform::Time::setFixedDeltaTime(0.01f);
    GameplayTest::RegisterComponentTypes();
    OnlineStrings::Register();

    int code = 0;
    {
        s_runner = std::make_unique<Platform::HeadlessRunner>(0.01);
        Platform::SceneManager::LoadSceneAsync("Boot");
        // The scene can already be active while the loading flow is still finishing, so both are
        // checked.
        if (!Until([] {
                return Platform::Scenes::activeScene().name() == "Garage" && !GameServices::Get<SceneFlow>()->loading();
            }, 60.0))
            return Fail("no garage");
        OnlineService::setNickname(host ? "Host" : "Guest");
        OnlineService::AddServer("Test", "127.0.0.1:" + port);
        if (host) {
            OnlineService::CreateRoom("Two", "Polygon", 4, true);
        } else {
            // The host may not have made the room yet: ask again until it is there.
            const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
            // Each attempt ends when the room is joined, an error is reported or 5 seconds pass.
            // The outer limit stops the retries after 60 seconds.
            while (!NetSession::inRoom() && std::chrono::steady_clock::now() < end) {
                OnlineService::JoinRoom("ROOM");
                Until([] { return NetSession::inRoom() || !NetSession::instance()->lastError().empty(); }, 5.0);
            }
        }
        if (!Until([] { return NetSession::inRoom(); }, 60.0)) return Fail("not in the room");
        // The host must not go on alone: the search for the other player below needs both in the
        // list. The guest has no such wait, as the host made the room it joined.
        if (host && !Until([] { return NetSession::instance()->players().size() == 2; }, 60.0))
            return Fail("no guest");
        NetSession& net = *NetSession::instance();
        int32_t other = -1;
        for (const auto& [id, info] : net.players()) {
            if (id != net.myId()) other = id;
        }
        OnlineService::StartDrive();
        KvSoftBody* copy = nullptr;
        // Recording starts only once the copy exists, because the parent test requires one in the
        // first sample of both files.
        if (!Until([&] {
                return GameSession::current() && GameSession::current()->state() == SessionState::Driving &&
                       NetCars::current() && NetCars::current()->TryGetCopy(other, copy);
            }, 90.0))
            return Fail("no copy of the other car");
        GameSession& session = *GameSession::current();

        std::ofstream out(_argv[4]);
        out << "slot " << int(net.mySlot()) << '\n';
        KvSoftBody& own = *session.vehicle()->frame();
        // The copy is looked up again on each frame, since a respawn replaces its body and an old
        // pointer would no longer be valid. The server time is on a clock both peers share, which
        // lets the parent test match samples from the two files.
        const auto frame = [&] {
            s_runner->RunFrame();
            KvSoftBody* seen = nullptr;
            NetCars::current()->TryGetCopy(other, seen);
            out << "frame " << static_cast<int64_t>(net.serverMs());
            WritePosition(out, &own);
            WritePosition(out, seen);
            out << '\n';
        };
        // Both stand until the copies settle; the host then drives a curve, crashes (its frame
        // bent, a wheel joint torn) and stops; the guest stands all along.
        for (int i = 0; i < 120; ++i) frame();
        if (host) {
            session.driver()->touch.gas = true;
            session.driver()->touch.wheel = 0.3f;
        }
        // Both peers run the same numbers of frames up to the crash, so the guest records the copy
        // throughout the host's drive.
        for (int i = 0; i < 200; ++i) frame();
        if (host) {
            session.driver()->touch.gas = false;
            // Cleared rather than set to 0, so no touch steering is left in force.
            session.driver()->touch.wheel.reset();
            session.vehicle()->input.handbrake = true;
        }
        // Gives the host time to come to rest, so the crash is applied to a standing car.
        for (int i = 0; i < 150; ++i) frame();
        NetCars::Local const* local = NetCars::current()->local();
        if (host) {
            // Bends every third link, as the single-client crash test does. Together with the torn
            // last joint, this is the damage the guest's copy has to show.
            for (int32_t l = 0; l < own.linkCount(); l += 3)
                KvNative::TrussInstanceSetLinkPlastic(own.worldID(), own.trussInstanceID(), l, 0.04f);
            local->parts->joints.back().get()->Break();
        }
        if (host) {
            // Leaves time for the damage to go out and for the frame to finish yielding before its
            // shape is written.
            for (int i = 0; i < 300; ++i) frame();
            WriteShape(out, own, local->parts->joints.back().get());
            out << "end\n";
            // Puts the results in the file before the wait below, during which this process only
            // keeps its car in the room.
            out.flush();
            // The guest reads the copy of this car until it leaves.
            Until([&] { return net.players().size() < 2; }, 90.0);
        } else {
            // Until the host's crash has reached the copy, then long enough for it to settle.
            const auto crashed = [&] {
                // The other car's entry or its parts may be missing while the copy is being
                // rebuilt, so each is tested before the joint is read.
                const NetCars::Remote* remote = NetCars::current()->remote(other);
                return remote && remote->parts && remote->parts->joints.back().get() &&
                       remote->parts->joints.back().get()->isBroken();
            };
            const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(90);
            while (!crashed() && std::chrono::steady_clock::now() < end) frame();
            for (int i = 0; i < 200; ++i) frame();
            // Looked up afresh after the waits, because many frames have passed and the copy may
            // have been replaced or removed.
            const NetCars::Remote* remote = NetCars::current()->remote(other);
            KvSoftBody* seen = nullptr;
            if (!remote || !remote->parts || !NetCars::current()->TryGetCopy(other, seen)) {
                // Sets the code instead of returning, so the file is still closed off with "end"
                // and the teardown below still runs. The exit code alone reports the failure.
                code = Fail("the copy is gone");
            } else {
                WriteShape(out, *seen, remote->parts->joints.back().get());
            }
            out << "end\n";
        }
    }
    // The scenes go first, while the services and preferences they may use still exist.
    s_runner.reset();
    GameServices::Clear();
    // `prefs` is a local that was handed over by address, so the pointer is withdrawn before it is
    // destroyed.
    SaveIntegrity::UsePreferences(nullptr);
    return code;
}
