// The relay server under load: rooms of 8 clients, each sending its car state every third
// physics step (50 steps a second, so about 16.7 states a second) and a ping a second, as the
// game does. The server runs on one thread of this process; the clients, each with its own
// socket, are spread over a few threads. Every relayed car state carries its sending time,
// so each receiver measures how long the relay took end to end; the figure that counts is
// whether that stays within one frame (1/60 s) as the number of clients grows.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

#include "features/multiplayer/shared/NetConst.h"
#include "features/multiplayer/shared/NetMessages.h"
#include "features/multiplayer/shared/NetReader.h"
#include "features/multiplayer/shared/NetWriter.h"
#include "platform/base/Log.h"
#include "platform/net/NetClient.h"
#include "platform/net/NetClientListener.h"
#include "tools/relay/RelayServer.h"

using namespace Bentfold::Net;
using Bentfold::Relay::RelayServer;
using Bentfold::Relay::RelaySettings;
using Platform::NetDelivery;

namespace {

constexpr int RoomSize = 8;
constexpr double StateIntervalMs = 3 * 20.0; // every third 20-ms physics step
constexpr double FrameMs = 1000.0 / 60.0;
constexpr int ClientThreads = 4;

using Clock = std::chrono::steady_clock;
// All time stamps count from this one point. Sender and receiver live in the same process, so a
// stamp written by one client can be subtracted from another client's clock without any
// synchronisation.
const Clock::time_point s_epoch = Clock::now();

double NowMs() { return std::chrono::duration<double, std::milli>(Clock::now() - s_epoch).count(); }
// Processor time of whichever thread calls it, so the server's figure is right only if the server
// thread itself takes both readings.
double ThreadCpuSeconds() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) * 1e-9;
}

// Wraps at 2^32 microseconds, about 71.6 minutes. The step through 64 bits matters: converting a
// double too large for 32 bits directly would be undefined, while narrowing the integer simply
// drops the high bits.
uint32_t NowUs() { return static_cast<uint32_t>(static_cast<uint64_t>(NowMs() * 1000.0)); }

// One simulated player. It takes no locks, so at any time a single thread may poll it, send
// through it and fill its latency list: the main thread while rooms fill, then one client thread.
// It hands a reference to itself to its network client, so it must stay at one address.
class BenchClient final : public Platform::NetClientListener {
public:
    Platform::NetClient net{*this};
    bool connected = false;
    bool lost = false;
    std::string roomCode;
    // Null outside the measured window, which makes received states go uncounted. Otherwise it
    // points to the list of the thread that polls this client.
    std::vector<float>* latencies = nullptr; // relay times of received states, ms
    double nextState = 0;
    double nextPing = 0;
    // Reused for every message: Reset, write one message, then Send, in that order.
    NetWriter writer;

    void Send(int _channel, NetDelivery _delivery) { net.Send(writer.bytes(), _channel, _delivery); }

    void OnPeerConnected() override { connected = true; }
    void OnPeerDisconnected(Platform::DisconnectReason, std::span<const uint8_t>) override { lost = true; }
    void OnNetworkError(std::string_view) override {}
    void OnNetworkReceive(std::span<const uint8_t> _m, int, NetDelivery) override {
        if (_m.empty()) return;
        if (_m[0] == static_cast<uint8_t>(Msg::RoomJoined)) {
            NetReader reader(_m.subspan(1));
            roomCode = reader.GetString(16);
        } else if (_m[0] == static_cast<uint8_t>(Msg::CarState) && _m.size() >= 66 && latencies) {
            // The stamp lies at offset 5 of the message. The size check above guarantees that
            // these bytes exist.
            NetReader reader(_m.subspan(5));
            const uint32_t sent = reader.GetUInt();
            // The unsigned difference read as signed survives the wrap of the clock: sent at
            // 4294967290 and received at 10 gives 16 us, stored as 0.016 ms.
            latencies->push_back(static_cast<float>(static_cast<int32_t>(NowUs() - sent) / 1000.0));
        }
    }
};

// Polls _clients until _done or 20 s pass.
bool PollUntil(const std::vector<BenchClient*>& _clients, const std::function<bool()>& _done) {
    const double end = NowMs() + 20000;
    while (NowMs() < end) {
        for (BenchClient* client : _clients) client->net.Poll();
        // Tested after the polls, so whatever this pass received already counts.
        if (_done()) return true;
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    return false;
}

// Runs one client count in three stages: the main thread fills the rooms while the server thread
// polls, the client threads then send and receive on a fixed schedule, and after all threads have
// joined their separate results are merged into the counters.
void RelayRooms(benchmark::State& _state) {
    const int clients = static_cast<int>(_state.range(0));
    const double seconds = 4.0;
    Platform::Log::SetSink([](Platform::LogLevel _level, std::string_view _line) {
        if (_level != Platform::LogLevel::Info) std::fprintf(stderr, "%.*s\n", int(_line.size()), _line.data());
    });
    RelaySettings settings;
    settings.bindHost = "127.0.0.1";
    // Port 0 lets the system pick a free one; the clients ask server.port() for it.
    settings.port = 0;
    settings.capacity = clients;
    RelayServer server(settings);
    if (!server.Start()) {
        _state.SkipWithError("the relay server did not start");
        return;
    }
    std::atomic<bool> stop{false};
    // 1 while measuring, 2 after; the server thread notes its processor time at both.
    std::atomic<int> phase{0};
    // Plain doubles are enough: only the server thread writes them, and they are read after it has
    // been joined.
    double serverCpuStart = 0, serverCpuEnd = 0;
    std::thread serverThread([&] {
        int seen = 0;
        while (!stop) {
            server.Poll(1);
            // Loaded once, so the value compared is also the one remembered.
            const int now = phase.load();
            if (now != seen) {
                (now == 1 ? serverCpuStart : serverCpuEnd) = ThreadCpuSeconds();
                seen = now;
            }
        }
    });

    // Rooms are filled one at a time: the first client creates, the others join by code.
    std::vector<std::unique_ptr<BenchClient>> all;
    bool ready = true;
    for (int first = 0; first < clients && ready; first += RoomSize) {
        std::vector<BenchClient*> room;
        for (int i = first; i < std::min(clients, first + RoomSize); ++i) {
            // The room keeps bare pointers. They stay valid as the outer vector grows, because
            // each client is allocated on its own.
            room.push_back(all.emplace_back(std::make_unique<BenchClient>()).get());
            room.back()->net.Connect("127.0.0.1", server.port(), NetConst::ConnectionKey);
        }
        ready = PollUntil(
            room, [&] { return std::all_of(room.begin(), room.end(), [](auto* _c) { return _c->connected; }); });
        for (BenchClient* client : room) {
            client->writer.Reset();
            NetMessages::Hello(client->writer, NetConst::MultiplayerVersion);
            client->Send(NetConst::ChControl, NetDelivery::ReliableOrdered);
        }
        room[0]->writer.Reset();
        NetMessages::CreateRoom(room[0]->writer, "bench", CarSpec{}, RoomSettings{"bench", false, RoomSize, "m"});
        room[0]->Send(NetConst::ChControl, NetDelivery::ReliableOrdered);
        ready = ready && PollUntil(room, [&] { return !room[0]->roomCode.empty(); });
        // Joining needs the code that the first client received, hence the wait before this loop.
        for (std::size_t i = 1; i < room.size(); ++i) {
            room[i]->writer.Reset();
            NetMessages::JoinRoom(room[i]->writer, room[0]->roomCode, "bench", CarSpec{});
            room[i]->Send(NetConst::ChControl, NetDelivery::ReliableOrdered);
        }
        ready = ready && PollUntil(room, [&] {
                    return std::all_of(room.begin(), room.end(), [](auto* _c) { return !_c->roomCode.empty(); });
                });
    }
    if (!ready) {
        stop = true;
        // The thread must be joined before returning: it uses locals of this function, and
        // destroying a joinable std::thread ends the program.
        serverThread.join();
        _state.SkipWithError("the clients did not all get into their rooms");
        return;
    }

    // One slot per client thread, so recording needs no lock.
    std::vector<std::vector<float>> latencies(ClientThreads);
    std::vector<int64_t> sent(ClientThreads, 0);
    for (auto _ : _state) {
        // The 100 ms lead lets every thread start before the first send is due.
        const double start = NowMs() + 100;
        const double measureFrom = start + 500; // settling time left out
        const double end = measureFrom + seconds * 1000;
        std::vector<std::thread> threads;
        for (int t = 0; t < ClientThreads; ++t) {
            threads.emplace_back([&, t] {
                std::vector<BenchClient*> mine;
                // Every fourth client, so a full room has two clients on each thread.
                for (std::size_t i = t; i < all.size(); i += ClientThreads) mine.push_back(all[i].get());
                // With 256 clients a thread has 64, whose first sends are 60 / 64 = 0.94 ms apart.
                for (std::size_t k = 0; k < mine.size(); ++k) {
                    // Spread the sends over the interval, as independent players would.
                    mine[k]->nextState = start + StateIntervalMs * static_cast<double>(k) / mine.size();
                    mine[k]->nextPing = mine[k]->nextState;
                    mine[k]->latencies = nullptr;
                }
                bool measuring = false;
                CarStateData state;
                while (NowMs() < end) {
                    const double now = NowMs();
                    if (!measuring && now >= measureFrom) {
                        measuring = true;
                        // One thread alone announces the phase, so the server notes its time once.
                        if (t == 0) phase = 1;
                        for (BenchClient* client : mine) client->latencies = &latencies[t];
                    }
                    for (BenchClient* client : mine) {
                        if (now >= client->nextState) {
                            // Advancing from the planned time, not from now, keeps the average
                            // rate: a late client catches up by one state per pass.
                            client->nextState += StateIntervalMs;
                            // Stamped before writing and sending, so the latency also includes the
                            // wait until the receiver's next poll.
                            state.Stamp = NowUs();
                            client->writer.Reset();
                            NetMessages::CarState(client->writer, state);
                            client->Send(NetConst::ChState, NetDelivery::Sequenced);
                            if (measuring) ++sent[t];
                        }
                        if (now >= client->nextPing) {
                            client->nextPing += 1000;
                            client->writer.Reset();
                            NetMessages::Ping(client->writer, static_cast<uint32_t>(now));
                            client->Send(NetConst::ChState, NetDelivery::Unreliable);
                        }
                        client->net.Poll();
                    }
                    std::this_thread::sleep_for(std::chrono::microseconds(100));
                }
                // The lists are destroyed before the clients, so no client may keep a pointer to
                // one.
                for (BenchClient* client : mine) client->latencies = nullptr;
            });
        }
        for (std::thread& thread : threads) thread.join();
        phase = 2;
        // Gives the server thread time to see phase 2 and note its time; setting stop at once
        // could end its loop first.
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    stop = true;
    serverThread.join();

    std::vector<float> merged;
    int64_t states = 0;
    for (int t = 0; t < ClientThreads; ++t) {
        merged.insert(merged.end(), latencies[t].begin(), latencies[t].end());
        states += sent[t];
    }
    std::sort(merged.begin(), merged.end());
    // Picks the sorted value at that share: with 200 samples, 0.5 gives index 100. The cap keeps a
    // share of 1 inside the list.
    const auto at = [&](double _share) {
        return merged.empty() ? 0.0 : double(merged[std::min(merged.size() - 1, std::size_t(_share * merged.size()))]);
    };
    // Each state should reach the seven others in its room, which holds only when every room is
    // full. States in flight at either edge of the window are counted on one side only.
    const double expected = double(states) * (RoomSize - 1);
    const auto within = std::count_if(merged.begin(), merged.end(), [](float _ms) { return _ms <= FrameMs; });
    _state.counters["clients"] = clients;
    _state.counters["states_per_s"] = double(states) / seconds;
    _state.counters["delivered_%"] = expected > 0 ? 100.0 * double(merged.size()) / expected : 0;
    _state.counters["p50_ms"] = at(0.5);
    _state.counters["p99_ms"] = at(0.99);
    _state.counters["max_ms"] = merged.empty() ? 0.0 : double(merged.back());
    // 100 means the server thread was busy throughout: 3 s of processor time over 4 s gives 75.
    _state.counters["server_cpu_%"] = 100.0 * (serverCpuEnd - serverCpuStart) / seconds;
    // A share of the states that arrived; lost ones show only in the delivered figure.
    _state.counters["in_frame_%"] = merged.empty() ? 0 : 100.0 * double(within) / double(merged.size());
    server.Stop();
    Platform::Log::SetSink({});
}

} // namespace

// Client counts must be multiples of 8 to fill every room. The single iteration is required too:
// samples add up across iterations, while the rates divide by one measuring window.
BENCHMARK(RelayRooms)->ArgsProduct({{256, 1024, 2048, 2560, 3072, 3584}})->Iterations(1)->Unit(benchmark::kSecond);

BENCHMARK_MAIN();
