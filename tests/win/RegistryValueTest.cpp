// Reading a value whole, whatever its size: most fit the first buffer, the
// others are asked again at the size they gave.
#include <gtest/gtest.h>

#include "RegistryFixture.h"
#include "win32/Registry.h"

using namespace pellaro;

namespace {

constexpr char kPath[] = "SOFTWARE\\PellaroTestValues";

// The key goes with the test, whatever its outcome.
struct ScratchKey {
    ~ScratchKey() { RegDeleteTreeW(HKEY_CURRENT_USER, Widen(kPath).c_str()); }
};

}  // namespace

TEST(RegistryValue, AStringOfAnySizeIsReadWhole) {
    const ScratchKey scratch;
    // 255 characters and their NUL fill the first buffer exactly; 256 do not.
    for (const size_t length : {0u, 1u, 255u, 256u, 20000u}) {
        std::string text(length, 'v');
        if (length > 1) text.replace(length / 2, 1, "\xC3\xA9");  // é: two bytes, one unit
        const test::TemporaryValue value(HKEY_CURRENT_USER, kPath, 0, "Value", text);
        ASSERT_TRUE(value.ok());
        const RegKey key = OpenKey(HKEY_CURRENT_USER, std::string(kPath), KEY_QUERY_VALUE);
        DWORD type = 0;
        std::string raw;
        ASSERT_TRUE(ReadRawValue(key.get(), L"Value", type, raw)) << length;
        EXPECT_EQ(type, static_cast<DWORD>(REG_SZ)) << length;
        EXPECT_EQ(raw.size(), (Widen(text).size() + 1) * sizeof(wchar_t)) << length;
        std::string read = "left alone";
        EXPECT_EQ(ReadStringValue(key.get(), L"Value", read), StringValue::kFound) << length;
        EXPECT_EQ(read, text) << length;
    }
}

TEST(RegistryValue, AnotherTypeOrNoValueLeavesTheTextAlone) {
    const ScratchKey scratch;
    const test::TemporaryValue expandable(HKEY_CURRENT_USER, kPath, 0, "Expandable",
                                          std::string(600, 'e') + "%windir%", REG_EXPAND_SZ);
    ASSERT_TRUE(expandable.ok());
    const RegKey key = OpenKey(HKEY_CURRENT_USER, std::string(kPath), KEY_QUERY_VALUE);
    std::string text = "left alone";
    EXPECT_EQ(ReadStringValue(key.get(), L"Expandable", text), StringValue::kOtherType);
    EXPECT_EQ(ReadStringValue(key.get(), L"Missing", text, true), StringValue::kMissing);
    EXPECT_EQ(text, "left alone");
    EXPECT_EQ(ReadStringValue(key.get(), L"Expandable", text, true), StringValue::kFound);
    EXPECT_EQ(text, std::string(600, 'e') + "%windir%") << "unexpanded";
}
