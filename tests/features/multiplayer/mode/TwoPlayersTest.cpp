#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/base/Vec3.h"
#include "tools/relay/RelayServer.h"

using Bentfold::Relay::RelayServer;
using Bentfold::Relay::RelaySettings;

namespace {

// A game instance as a child process (its own statics, data folder and physics world).
class Peer {
public:
    Peer(int _port, const std::string& _role, const std::string& _folder, const std::string& _output) {
        m_pid = fork();
        if (m_pid == 0) {
            const std::string port = std::to_string(_port);
            execl(BENTFOLD_ONLINE_PEER, BENTFOLD_ONLINE_PEER, port.c_str(), _role.c_str(), _folder.c_str(),
                  _output.c_str(), static_cast<char*>(nullptr));
            _exit(127);
        }
    }
    ~Peer() {
        if (m_pid > 0 && !exited) {
            kill(m_pid, SIGKILL);
            waitpid(m_pid, nullptr, 0);
        }
    }
    // True once the process ended; code is its exit code.
    bool Ended() {
        if (exited) return true;
        int status = 0;
        if (waitpid(m_pid, &status, WNOHANG) != m_pid) return false;
        exited = true;
        code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        return true;
    }
    bool exited = false;
    int code = -1;

private:
    pid_t m_pid = -1;
};

struct Sample {
    int64_t serverMs = 0;
    Platform::Vec3 own;
    bool hasCopy = false;
    Platform::Vec3 copy;
};

struct Shape {
    bool jointBroken = false;
    std::vector<Platform::Vec3> nodes;
    std::vector<float> links;
};

struct Record {
    int slot = -1;
    std::vector<Sample> samples;
    Shape shape;
    bool complete = false;
};

Record Read(const std::string& _path) {
    Record record;
    std::ifstream in(_path);
    std::string word;
    while (in >> word) {
        if (word == "slot") {
            in >> record.slot;
        } else if (word == "frame") {
            Sample s;
            std::string cx, cy, cz;
            in >> s.serverMs >> s.own.x >> s.own.y >> s.own.z >> cx >> cy >> cz;
            s.hasCopy = cx != "-";
            if (s.hasCopy) s.copy = {std::stof(cx), std::stof(cy), std::stof(cz)};
            record.samples.push_back(s);
        } else if (word == "shape") {
            int nodes = 0, links = 0, broken = 0;
            in >> nodes >> links >> broken;
            record.shape.jointBroken = broken != 0;
            record.shape.nodes.resize(nodes);
            for (Platform::Vec3& node : record.shape.nodes) in >> node.x >> node.y >> node.z;
            record.shape.links.resize(links);
            for (float& link : record.shape.links) in >> link;
        } else if (word == "end") {
            record.complete = true;
        }
    }
    return record;
}

// The owner's own position at _serverMs, between its two nearest samples.
bool OwnAt(const std::vector<Sample>& _samples, int64_t _serverMs, Platform::Vec3& _position) {
    for (std::size_t i = 1; i < _samples.size(); ++i) {
        if (_samples[i].serverMs < _serverMs) continue;
        const Sample& a = _samples[i - 1];
        const Sample& b = _samples[i];
        if (a.serverMs > _serverMs) return false;
        const float t = b.serverMs == a.serverMs ? 0.0f : float(_serverMs - a.serverMs) / float(b.serverMs - a.serverMs);
        _position = a.own + (b.own - a.own) * t;
        return true;
    }
    return false;
}

} // namespace

// Two game instances and the relay: both join one room in their slots; each sees the other's
// copy; the guest's copy of the host follows the host's drive through loss and delay; the host's
// crash dents the guest's copy once it settles and its torn wheel joint breaks there too.
TEST(TwoPlayers, EachSeesTheOthersCopyFollowItsDriveAndTakeItsCrash) {
    namespace fs = std::filesystem;
    const fs::path root = fs::temp_directory_path() / ("bentfold-two-players-" + std::to_string(::getpid()));
    fs::remove_all(root);
    fs::create_directories(root);

    RelaySettings settings;
    settings.bindHost = "127.0.0.1";
    settings.port = 0;
    RelayServer relay(settings);
    ASSERT_TRUE(relay.Start());
    relay.SetFixedCodes({"ROOM"});
    relay.SetLoss(0.1);
    relay.SetDelay(20, 60);

    const std::string hostOut = (root / "host.txt").string();
    const std::string guestOut = (root / "guest.txt").string();
    Peer host(relay.port(), "host", (root / "host").string(), hostOut);
    Peer guest(relay.port(), "guest", (root / "guest").string(), guestOut);
    const auto end = std::chrono::steady_clock::now() + std::chrono::minutes(4);
    while (!(host.Ended() && guest.Ended()) && std::chrono::steady_clock::now() < end) relay.Poll(2);
    ASSERT_TRUE(host.Ended() && guest.Ended()) << "the peers did not finish";
    EXPECT_EQ(host.code, 0);
    EXPECT_EQ(guest.code, 0);

    const Record h = Read(hostOut);
    const Record g = Read(guestOut);
    ASSERT_TRUE(h.complete && g.complete);
    EXPECT_EQ(h.slot, 0);
    EXPECT_EQ(g.slot, 1);
    // Slots: the guest stands 4.5 m to the host's left, and each sees the other's copy there.
    EXPECT_NEAR(g.samples.front().own.x - h.samples.front().own.x, -4.5f, 0.3f);
    ASSERT_TRUE(h.samples.front().hasCopy && g.samples.front().hasCopy);
    EXPECT_LT(Platform::Distance(h.samples.front().copy, g.samples.front().own), 0.6f);

    // The drive: the guest's copy of the host against the host's own pose at the same server time.
    // The peers run slower than real time under the sanitizers while states are stamped and aged
    // on the server's wall clock, so the copy runs ahead by the owner's speed times the extra age
    // (at most 0.5 s): the bound allows for that.
    float worst = 0.0f;
    std::size_t worstAt = 0;
    int compared = 0;
    for (std::size_t i = 50; i < g.samples.size(); ++i) {
        const Sample& s = g.samples[i];
        Platform::Vec3 owner;
        if (!s.hasCopy || !OwnAt(h.samples, s.serverMs, owner)) continue;
        ++compared;
        const float error = std::hypot(s.copy.x - owner.x, s.copy.z - owner.z);
        if (error > worst) {
            worst = error;
            worstAt = i;
        }
    }
    EXPECT_GT(compared, 400);
    EXPECT_LT(worst, 3.0f) << "at guest frame " << worstAt;
    EXPECT_GT(Platform::Distance(h.samples.back().own, h.samples.front().own), 5.0f);

    // The crash on the host dents the guest's copy and breaks its wheel joint.
    ASSERT_EQ(h.shape.nodes.size(), g.shape.nodes.size());
    EXPECT_TRUE(h.shape.jointBroken);
    EXPECT_TRUE(g.shape.jointBroken);
    // Bent links match within the sending threshold; the copy's own physics may yield a few more.
    int bent = 0, matched = 0;
    for (std::size_t l = 0; l < h.shape.links.size(); ++l) {
        if (std::fabs(h.shape.links[l]) < 0.01f) continue;
        ++bent;
        if (std::fabs(g.shape.links[l] - h.shape.links[l]) <= 0.0031f) ++matched;
    }
    EXPECT_GT(bent, 10);
    EXPECT_GE(matched, bent * 95 / 100);
    fs::remove_all(root);
}
