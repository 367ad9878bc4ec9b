#include <gtest/gtest.h>

#include <cctype>

#include "ui/C_TextStorage.h"

using namespace pellaro;

namespace {

class AsciiComparer : public TextComparer {
public:
    bool SameText(std::string_view a, std::string_view b) const override {
        return a.size() == b.size() &&
               std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
                   return std::tolower(static_cast<unsigned char>(x)) ==
                          std::tolower(static_cast<unsigned char>(y));
               });
    }
};

}  // namespace

TEST(TextStorage, LooksUpByStoredWordingIgnoringCase) {
    AsciiComparer comparer;
    TTextStorage storage(comparer);
    storage.Load({"About", "Version :"});
    EXPECT_EQ(storage.Lookup("version :"), "Version :");
    EXPECT_EQ(storage.Lookup("Help"), "Help");
}

TEST(TextStorage, RunTimeItemsTranslateButKeepTheKeys) {
    AsciiComparer comparer;
    TTextStorage storage(comparer);
    storage.Load({"About", "Version :"});
    storage.SetItems({"A propos", "Version :"});
    EXPECT_EQ(storage.Lookup("About"), "A propos");
    EXPECT_EQ(storage.Lookup("A propos"), "A propos") << "not a key: the text itself";
    storage.SetItems({"A propos"});
    EXPECT_EQ(storage.Lookup("Version :"), "Version :") << "a shorter translation falls back";
}

TEST(TextStorage, UnusedLinesAndFirstMatch) {
    AsciiComparer comparer;
    TTextStorage storage(comparer);
    storage.Load({"Email", "unused", "EMAIL"});
    EXPECT_EQ(storage.Lookup("unused"), "unused");
    storage.SetItems({"Courriel", "unused", "Second"});
    EXPECT_EQ(storage.Lookup("email"), "Courriel");
    storage.SetItems({"unused", "x", "y"});
    EXPECT_EQ(storage.Lookup("eMail"), "eMail") << "\"unused\" hands back the key asked for";
}
