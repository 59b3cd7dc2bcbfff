/*
 * Checks that the language code follows the locale variables, LC_ALL ahead of LANG, and that the
 * processor and memory figures are positive.
 */
#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/base/SystemInfo.h"

using Platform::SystemInfo;

TEST(SystemInfo, LanguageCodeFromTheLocale) {
    // Cleared first, since a value inherited from the environment could outrank LANG.
    unsetenv("LC_ALL");
    unsetenv("LC_MESSAGES");
    setenv("LANG", "ru_RU.UTF-8", 1);
    EXPECT_EQ(SystemInfo::LanguageCode(), "ru");
    setenv("LC_ALL", "en_GB.UTF-8", 1);
    EXPECT_EQ(SystemInfo::LanguageCode(), "en");
    setenv("LC_ALL", "C", 1);
    EXPECT_EQ(SystemInfo::LanguageCode(), "ru"); // "C" names no language: the next variable counts
    unsetenv("LC_ALL");
    unsetenv("LANG");
    EXPECT_EQ(SystemInfo::LanguageCode(), "en");
    EXPECT_GE(SystemInfo::ProcessorCount(), 1);
    EXPECT_GT(SystemInfo::MemoryMegabytes(), 0);
}
