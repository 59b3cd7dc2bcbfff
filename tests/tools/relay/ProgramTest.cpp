/*
 * Starts the relay program as a child process and checks it from outside, through its output, its
 * exit code and its answer to a signal. Constructing a RelayProgram launches the child, WaitFor
 * gathers its output into one growing string, and Exit ends the run and collects the status. The
 * first test also connects a RawClient, which has to wait until the program has printed the port
 * it got.
 */
#include <gtest/gtest.h>

#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <string>

#include "RawClient.h"

using namespace RelayTest;

namespace {

// The real bentfold-relay as a child process, its standard error read through a pipe.
class RelayProgram {
public:
    explicit RelayProgram(std::vector<std::string> _arguments) {
        int pipeEnds[2];
        if (pipe(pipeEnds) != 0) return;
        m_pid = fork();
        if (m_pid == 0) {
            // Both streams go into the one pipe, so a test finds a text whichever stream it was
            // written to.
            dup2(pipeEnds[1], STDERR_FILENO);
            dup2(pipeEnds[1], STDOUT_FILENO);
            close(pipeEnds[0]);
            std::vector<char*> argv{const_cast<char*>(BENTFOLD_RELAY_PROGRAM)};
            for (std::string& argument : _arguments) argv.push_back(argument.data());
            argv.push_back(nullptr);
            execv(BENTFOLD_RELAY_PROGRAM, argv.data());
            // Reached only when execv fails; _exit skips the exit handlers and stream buffers
            // copied from the test process.
            _exit(127);
        }
        // The parent must give up its copy of the write end, or read would not report end of file
        // once the child is gone.
        close(pipeEnds[1]);
        m_output = pipeEnds[0];
    }
    ~RelayProgram() {
        // A child already reaped by Exit must not be signalled, since its pid may have been
        // reused.
        if (m_pid > 0 && !m_exited) {
            kill(m_pid, SIGKILL);
            waitpid(m_pid, nullptr, 0);
        }
        if (m_output >= 0) close(m_output);
    }

    // Reads what the program wrote until _text appears or _seconds pass.
    bool WaitFor(const std::string& _text, double _seconds = 10.0) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(_seconds);
        while (output.find(_text) == std::string::npos && std::chrono::steady_clock::now() < end) {
            pollfd ready{m_output, POLLIN, 0};
            // The short timeout brings the loop back to its deadline check while the program is
            // silent.
            if (::poll(&ready, 1, 20) <= 0) continue;
            char buffer[512];
            const ssize_t n = read(m_output, buffer, sizeof buffer);
            if (n <= 0) break;
            output.append(buffer, static_cast<std::size_t>(n));
        }
        return output.find(_text) != std::string::npos;
    }
    // Signals _signal (none for 0) and waits for the exit code, -1 when it does not end.
    int Exit(int _signal, double _seconds = 10.0) {
        if (_signal) kill(m_pid, _signal);
        const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(_seconds);
        int status = 0;
        while (std::chrono::steady_clock::now() < end) {
            if (waitpid(m_pid, &status, WNOHANG) == m_pid) {
                m_exited = true;
                // The byte is not expected in the output, so this reads on until end of file or
                // the time limit.
                WaitFor("\x01", 0.1); // whatever is left in the pipe
                return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
            }
            usleep(5000);
        }
        return -1;
    }

    std::string output;

private:
    pid_t m_pid = -1;
    int m_output = -1;
    bool m_exited = false;
};

} // namespace

TEST(RelayProgram, HostsRoomsOnTheGivenPortAndStopsOnSignal) {
    RelayProgram program({"--bind", "127.0.0.1", "--port", "0", "--capacity", "4"});
    ASSERT_TRUE(program.WaitFor("players\n")) << program.output;
    const std::size_t at = program.output.find("listening on 127.0.0.1:");
    ASSERT_NE(at, std::string::npos) << program.output;
    // The searched text is 23 characters long, so the port starts there, and stoi stops at the
    // first character that is not a digit.
    const int port = std::stoi(program.output.substr(at + 23));
    EXPECT_GT(port, 0);
    EXPECT_NE(program.output.find("up to 4 players"), std::string::npos);

    RawClient client;
    client.Connect(port);
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    bool sent = false;
    while (client.Count(Msg::RoomJoined) == 0 && std::chrono::steady_clock::now() < end) {
        client.net.Poll();
        if (client.connected && !sent) {
            client.Hello();
            client.Send([](NetWriter& _w) {
                NetMessages::CreateRoom(_w, "Ann", CarSpec{}, RoomSettings{"R", true, 4, "m"});
            });
            sent = true;
        }
        usleep(1000);
    }
    ASSERT_EQ(client.Count(Msg::RoomJoined), 1);
    EXPECT_TRUE(program.WaitFor("opened by player 1"));
    EXPECT_EQ(program.Exit(SIGTERM), 0);
    EXPECT_NE(program.output.find("stopped"), std::string::npos);
    EXPECT_EQ(program.output.find(NetConst::ConnectionKey), std::string::npos);
}

TEST(RelayProgram, RefusesBadArgumentsWithUsage) {
    // 70000 is above 65535, and Exit(0) sends no signal, so the program has to end by itself.
    RelayProgram program({"--port", "70000"});
    EXPECT_EQ(program.Exit(0), 2);
    EXPECT_NE(program.output.find("--port takes 0..65535"), std::string::npos) << program.output;
    EXPECT_NE(program.output.find("usage: bentfold-relay"), std::string::npos);
}
