#include <atomic>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "app/CTranslator.h"
#include "app/TextTables.h"

using app::CTranslator;

// Objects register their texts when they are made, which happens while the
// workers of other objects translate (a picture update starts while the feed's
// fetch runs). Under ThreadSanitizer an unguarded table shows up here; without it
// a rehash under a reader can break the lookup.
TEST(TranslatorThreads, RegisteringWhileWorkersTranslate)
{
    CTranslator translator;
    app::RegisterFetchTexts(translator);
    std::atomic<bool> stop{false};
    std::atomic<int> wrong{0};
    std::thread reader([&] {
        while (!stop.load()) {
            if (translator.Translate("Could not connect to %s", 1) != "Keine Verbindung zu %s m\xF6glich")
                ++wrong;
        }
    });
    for (int round = 0; round < 200; ++round) {
        for (int i = 0; i < 50; ++i)
            translator.RegisterText("key " + std::to_string(round * 50 + i), "Schl\xFC" "ssel@");
        app::RegisterUpdateTexts(translator);
    }
    stop.store(true);
    reader.join();
    EXPECT_EQ(wrong.load(), 0);
    EXPECT_EQ(translator.Translate("key 9999", 1), "Schl\xFC" "ssel");
}
