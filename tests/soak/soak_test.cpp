// Soak runs, left out of the default ./test (./test -R '^Soak'): an hour of driving in heavy
// traffic, non-finite velocities inside the physics world, and kill -9 in the middle of store
// writes. Each prints its figures ("[soak] ...") for the record.
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <limits>
#include <random>
#include <thread>

#include "bullet/physics_world.h"
#include "engine/engine.h"
#include "engine/stats.h"
#include "engine/world.h"
#include "platform/cmdline.h"
#include "platform/log.h"
#include "platform/physics.h"
#include "platform/prefs.h"
#include "platform/adverts.h"
#include "pooling/object_pool.h"
#include "scene/drive_test_util.h"
#include "support/process_state.h"

namespace {

long ResidentKb() {
    std::ifstream statm("/proc/self/statm");
    long pages = 0, resident = 0;
    statm >> pages >> resident;
    return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

bool Finite(const jl::Transform& t) {
    const jl::Vec3 p = t.position();
    const jl::Quat q = t.rotation();
    return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z) && std::isfinite(q.x) &&
           std::isfinite(q.y) && std::isfinite(q.z) && std::isfinite(q.w);
}

// --- an hour of driving -------------------------------------------------------------------------

struct DriveFigures {
    uint64_t hash = 0;
    long startKb = 0, endKb = 0;  // resident memory after the warm-up and at the end
    double longestFrameMs = 0;
    int poolObjects = 0;  // copies the pools ever made, at the end
};

DriveFigures DriveAnHour() {
    constexpr int kFrames = 60 * 60 * 60;
    constexpr int kWarmUp = 60 * 60 * 5;  // pools and the traffic fill up in the first minutes
    jl::test::FreshProcessState();
    jl::CommandLine::Clear();
    jl::CommandLine::Set({.autopilot = true});
    DriveFigures f;
    jl::HeadlessRunner run;
    jl::Prefs::SetString("Traffic", "High");
    EXPECT_TRUE(run.LoadScene("Drive"));
    for (int frame = 0; frame < kFrames; ++frame) {
        const auto begin = std::chrono::steady_clock::now();
        run.Step();
        const double ms =
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - begin)
                .count();
        if (frame > 0) f.longestFrameMs = std::max(f.longestFrameMs, ms);  // not the first frame
        if (frame == kWarmUp) f.startKb = ResidentKb();
        if (frame % 600 != 599) continue;  // every 10 s of game time
        for (const jl::GameObject* o : run.world().objects())
            if (!o->destroyed() && !Finite(o->transform())) {
                ADD_FAILURE() << "frame " << frame << ": '" << o->name() << "' is not finite";
                return f;
            }
        if (KORA::RecyclerManager* pools = KORA::RecyclerManager::Instance())
            for (const KORA::RecycleBin& bin : pools->Pools)
                if (bin.MaxItems > 0 && bin.ObjectCount() > bin.MaxItems) {
                    ADD_FAILURE() << "pool " << bin.label << " holds " << bin.ObjectCount()
                                  << " copies, past its " << bin.MaxItems;
                    return f;
                }
    }
    f.endKb = ResidentKb();
    if (KORA::RecyclerManager* pools = KORA::RecyclerManager::Instance())
        for (const KORA::RecycleBin& bin : pools->Pools) f.poolObjects += bin.ObjectCount();
    f.hash = jl::StateHash(run.world());
    jl::CommandLine::Clear();
    return f;
}

}  // namespace

TEST(SoakDrive, AnHourOfHighTrafficOnAutopilotStaysBoundedAndRepeats) {
    const DriveFigures first = DriveAnHour();
    const DriveFigures second = DriveAnHour();
    for (const DriveFigures* f : {&first, &second}) {
        std::printf("[soak] drive: resident %ld kB after 5 min, %ld kB after 60 min; longest frame "
                    "%.1f ms; %d pooled copies; state hash %016llx\n",
                    f->startKb, f->endKb, f->longestFrameMs, f->poolObjects,
                    static_cast<unsigned long long>(f->hash));
        EXPECT_GT(f->poolObjects, 0) << "no traffic was pooled";
        EXPECT_LE(std::abs(f->endKb - f->startKb), f->startKb / 10) << "memory grew";
    }
    EXPECT_EQ(first.hash, second.hash);
}

// --- non-finite velocities --------------------------------------------------------------------

// A velocity gone NaN or infinite inside the simulation (as a diverging solver leaves it) puts
// back the body's last pose with one line; the other bodies fall and rest as if nothing happened.
TEST(SoakPhysics, NonFiniteVelocitiesAreContainedWithOneLineEach) {
    constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
    constexpr float kInf = std::numeric_limits<float>::infinity();
    struct Case {
        const char* what;
        btVector3 value;
        bool angular;
    };
    const Case cases[] = {
        {"NaN velocity", btVector3(kNaN, 0, 0), false},
        {"infinite velocity", btVector3(0, kInf, 0), false},
        {"minus infinite velocity", btVector3(0, 0, -kInf), false},
        {"NaN spin", btVector3(0, kNaN, 0), true},
        {"infinite spin", btVector3(kInf, kInf, kInf), true},
    };
    jl::HeadlessRunner run;
    jl::GameObject* ground = jl::GameObject::Create("Ground");
    ground->AddComponent<jl::BoxCollider>()->size = jl::Vec3(400, 1, 400);
    std::vector<jl::Rigidbody*> bodies;
    for (int i = 0; i < 20; ++i) {
        jl::GameObject* box = jl::GameObject::Create("Box" + std::to_string(i));
        box->transform().SetPosition(jl::Vec3(float(i % 5) * 6, 2 + float(i / 5), float(i / 5) * 6));
        box->AddComponent<jl::BoxCollider>();
        bodies.push_back(box->AddComponent<jl::Rigidbody>());
    }
    std::mt19937 rng(19);
    int injected = 0;
    jl::LogCapture log;
    // Ten minutes of game time, a bad value into a random body every 30 s.
    for (int frame = 1; frame <= 60 * 60 * 10; ++frame) {
        run.Step();
        if (frame % 1800 == 0) {
            const Case& c = cases[injected % std::size(cases)];
            jl::Rigidbody* body = bodies[rng() % bodies.size()];
            btRigidBody& bt = *body->impl()->body;
            (c.angular ? bt.setAngularVelocity(c.value) : bt.setLinearVelocity(c.value));
            bt.activate(true);
            ++injected;
            const int before = log.Count("the simulation diverged");
            run.Step(2);  // a frame may fall between two physics steps
            EXPECT_EQ(log.Count("the simulation diverged"), before + 1) << c.what;
            EXPECT_TRUE(log.Contains("Rigidbody '" + body->gameObject().name() + "'")) << c.what;
        }
        if (frame % 60 != 0) continue;
        for (const jl::Rigidbody* b : bodies)
            ASSERT_TRUE(Finite(b->transform())) << b->gameObject().name() << " at " << frame;
    }
    for (const jl::Rigidbody* b : bodies)  // all at rest on the ground (top at 0.5), unit boxes
        EXPECT_NEAR(b->transform().position().y, 1.0f, 0.05f) << b->gameObject().name();
    std::printf("[soak] physics: %d non-finite values contained in 36000 frames, %d log lines\n",
                injected, log.Count("the simulation diverged"));
    EXPECT_EQ(log.Count("the simulation diverged"), injected);
}

// --- kill -9 during store writes --------------------------------------------------------------

namespace {

constexpr int kKeys = 50;

// The child: from the counter it finds on, writes counter n and key n % kKeys = n in one save
// each, reports every n whose save returned (committed) through `report` and waits for the go
// of `go` before the next, until it is killed.
[[noreturn]] void WriteForever(const std::string& path, int report, int go) {
    jl::SetLogConsoleEnabled(false);
    jl::Prefs::Open(path);
    for (int n = jl::Prefs::GetInt("Counter") + 1;; ++n) {
        char token = 0;
        if (read(go, &token, 1) != 1) _exit(5);
        jl::Prefs::SetInt("Counter", n);
        jl::Prefs::SetString("Key" + std::to_string(n % kKeys), std::to_string(n));
        if (!jl::Prefs::Save()) _exit(3);
        if (write(report, &n, sizeof n) != sizeof n) _exit(4);
    }
}

std::string IntegrityCheck(const std::string& path) {
    sqlite3* db = nullptr;
    std::string result = "cannot open";
    if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK) {
        sqlite3_stmt* stmt = nullptr;
        sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &stmt, nullptr);
        if (stmt && sqlite3_step(stmt) == SQLITE_ROW)
            result = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0));
        sqlite3_finalize(stmt);
    }
    sqlite3_close(db);
    return result;
}

}  // namespace

TEST(SoakStore, KillNineDuringWritesLosesNothingCommitted) {
    const std::string dir = ::testing::TempDir() + "jalan_soak_store";
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    const std::string path = dir + "/prefs.db";
    std::mt19937 rng(1000);
    int kills = 0, committed = 0, last = 0;
    while (kills < 1000 || committed < 10'000) {
        int reports[2], go[2];
        ASSERT_EQ(pipe(reports), 0);
        ASSERT_EQ(pipe(go), 0);
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            close(reports[0]);
            close(go[1]);
            WriteForever(path, reports[1], go[0]);
        }
        close(reports[1]);
        close(go[0]);
        // A random moment: 0 to 18 writes, then 0 to 40 µs into the next one (spun, not slept:
        // a sleep lasts as long as the scheduler likes).
        const int writes = static_cast<int>(rng() % 19);
        int n = 0;
        for (int i = 0; i <= writes; ++i) {
            ASSERT_EQ(write(go[1], "w", 1), 1);
            if (i == writes) break;
            ASSERT_EQ(read(reports[0], &n, sizeof n), static_cast<ssize_t>(sizeof n));
            last = n;
            ++committed;
        }
        const auto until = std::chrono::steady_clock::now() + std::chrono::microseconds(rng() % 40);
        while (std::chrono::steady_clock::now() < until) {
        }
        kill(child, SIGKILL);
        int status = 0;
        waitpid(child, &status, 0);
        ASSERT_TRUE(WIFSIGNALED(status)) << "the writer stopped by itself: " << status;
        if (read(reports[0], &n, sizeof n) == sizeof n) {  // the last write, if it was committed
            last = n;
            ++committed;
        }
        close(reports[0]);
        close(go[1]);
        ++kills;

        ASSERT_EQ(IntegrityCheck(path), "ok") << "after kill " << kills;
        ASSERT_TRUE(jl::Prefs::Open(path));
        const int counter = jl::Prefs::GetInt("Counter");
        ASSERT_GE(counter, last) << "a committed counter was lost after kill " << kills;
        for (int k = 0; k < kKeys && counter >= k; ++k) {  // each key holds its latest write
            const int latest = counter - ((counter - k) % kKeys + kKeys) % kKeys;
            if (latest <= 0) continue;
            ASSERT_EQ(jl::Prefs::GetString("Key" + std::to_string(k)), std::to_string(latest))
                << "after kill " << kills;
        }
        jl::Prefs::Close();
    }
    // A kill before the very first save leaves an empty file, which is moved aside (nothing lost);
    // a store with data never is.
    for (const auto& entry : std::filesystem::directory_iterator(dir)) {
        if (entry.path().filename().string().find(".corrupt-") == std::string::npos) continue;
        EXPECT_EQ(std::filesystem::file_size(entry.path()), 0u)
            << "a store was moved aside: " << entry.path();
    }
    std::printf("[soak] store: %d kills survived during %d committed writes, none lost\n", kills,
                committed);
}

// --- the advert thread ------------------------------------------------------------------------

// Rewarded videos watched back to back while the frames run: the plugin's thread delivers the
// events into the game's handlers as the main thread reads what they write. Under the tsan
// preset (SoakTsan.AdvertThread) ThreadSanitizer must find nothing to report.
TEST(SoakAdverts, RewardedVideosArriveOnThePluginThreadWhileFramesRun) {
    drive_test::Drive d;
    GameManager* gm = d.Start("test/scene/vehicle", R"(, "TeleportParent": "#tp")",
                              R"(, { "id": "tp", "name": "TP", "children": [
                                     { "name": "Near", "position": [10, 0, 20] } ] })");
    ASSERT_NE(gm, nullptr);
    int teleports = 0, frames = 0;
    for (; teleports < 200 && frames < 20'000; ++frames) {
        if (jl::Adverts::IsRewardedVideoReady()) {
            gm->player->transform().SetPosition({50, 0, -50});
            gm->teleportPlayer();  // the events arrive while the next frames run
            ++teleports;
        }
        d.run.Step(1);
        if (frames % 4 == 0) std::this_thread::yield();
    }
    jl::Adverts::WaitIdle();
    d.run.Step(2);
    std::printf("[soak] adverts: %d rewarded videos delivered from the plugin thread in %d frames\n",
                teleports, frames);
    EXPECT_EQ(teleports, 200);
    EXPECT_EQ(jl::Prefs::GetInt("Currency"), 10000);  // rewarded teleports are free
}
