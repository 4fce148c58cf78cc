// The set-up of a test that checks for updates and downloads them against
// the simulator: the data folder's res folder ready for the update log, the
// log empty, and the simulator's download address.
#pragma once

#include "app/settings.h"
#include "support/recording_updater.h"
#include "support/sim_client.h"
#include "support/test_support.h"
#include "support/update_log_reader.h"

#include <gtest/gtest.h>

#include <string>

namespace testing_support {

class UpdaterTest : public ::testing::Test {
protected:
    void SetUp() override {
        ORV_REQUIRE_SIM();
        ASSERT_TRUE(MakeFolders(GetDataFolder() + L"res"));
        updatelog::Remove();
    }
    static std::wstring Url() { return sim::Base() + L"/download/q5orv.exe"; }
};

}  // namespace testing_support
