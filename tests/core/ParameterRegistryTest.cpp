/*
 * Exercises the static ParameterRegistry, which holds a QMetaType id and a name for each key.
 * Unknown keys give type 0 and an empty name, a later Register replaces both, and Register and
 * GetName called at once from several threads must leave each entry intact. The registry is
 * process-wide, so each test uses keys of its own.
 */
#include "core/parameters/ParameterRegistry.h"
#include "core/parameters/FourCharCode.h"

#include <gtest/gtest.h>

#include <QMetaType>

#include <thread>
#include <vector>

TEST(ParameterRegistry, UnregisteredKeyHasNoTypeAndNoName)
{
    EXPECT_EQ(ParameterRegistry::GetType(FourCharCode("XXnr")), 0);
    EXPECT_EQ(ParameterRegistry::GetName(FourCharCode("XXnr")), QString());
}

TEST(ParameterRegistry, RegisterEntersTypeAndName)
{
    ParameterRegistry::Register(FourCharCode("XXbr"), QMetaType::Double, "Blur Radius");
    ParameterRegistry::Register(FourCharCode("XXus"), QMetaType::Bool, QString());

    // 6 is QMetaType::Double and 1 is QMetaType::Bool; an empty name is stored as given.
    EXPECT_EQ(ParameterRegistry::GetType(FourCharCode("XXbr")), 6);
    EXPECT_EQ(ParameterRegistry::GetName(FourCharCode("XXbr")), "Blur Radius");
    EXPECT_EQ(ParameterRegistry::GetType(FourCharCode("XXus")), 1);
    EXPECT_EQ(ParameterRegistry::GetName(FourCharCode("XXus")), QString());
}

TEST(ParameterRegistry, RegisteringAgainReplacesTypeAndName)
{
    ParameterRegistry::Register(FourCharCode("XXrr"), QMetaType::Int, "First");
    ParameterRegistry::Register(FourCharCode("XXrr"), QMetaType::QString, "Second");

    // 10 is QMetaType::QString: the second registration replaced both type and name.
    EXPECT_EQ(ParameterRegistry::GetType(FourCharCode("XXrr")), 10);
    EXPECT_EQ(ParameterRegistry::GetName(FourCharCode("XXrr")), "Second");
}

TEST(ParameterRegistry, ThreadsRegisterAndReadAtOnce)
{
    constexpr int threadCount = 4;
    constexpr int keysPerThread = 500;
    // Four threads of 500 keys cover 2000 consecutive keys from firstKey; thread t registers
    // firstKey + 500t up to 500 more.
    const int firstKey = FourCharCode("YY\x01\x01");
    std::vector<std::thread> threads;
    for (int t = 0; t < threadCount; ++t) {
        threads.emplace_back([=] {
            for (int i = 0; i < keysPerThread; ++i) {
                const int key = firstKey + t * keysPerThread + i;
                ParameterRegistry::Register(key, QMetaType::Int, QString::number(key));
                // Every thread also reads names in thread 0's range, often before they are
                // registered, so reads run alongside writes.
                ParameterRegistry::GetName(firstKey + i);
            }
        });
    }
    for (std::thread& thread : threads) {
        thread.join();
    }

    for (int key = firstKey; key < firstKey + threadCount * keysPerThread; ++key) {
        // 2 is QMetaType::Int; every one of the 2000 keys must be present with its own number as
        // name.
        ASSERT_EQ(ParameterRegistry::GetType(key), 2) << key;
        ASSERT_EQ(ParameterRegistry::GetName(key), QString::number(key)) << key;
    }
}
