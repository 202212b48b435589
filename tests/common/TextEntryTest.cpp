#include <gtest/gtest.h>

#include "TextEntry.h"

TEST(TextEntry, CutAtReturn) {
    const struct {
        const char* in;
        int position;
        const char* out;
    } cases[] = {{"127", 0, "127"}, {"127\r", 4, "127"}, {"12\r7\r", 3, "12"}, {"\r", 1, ""},
                 {"", 0, ""},       {"12\n", 0, "12\n"}, {"5\r\n", 2, "5"}};
    for (const auto& c : cases) {
        std::string text = c.in;
        EXPECT_EQ(chroma::cutAtReturn(text), c.position) << c.in;
        EXPECT_EQ(text, c.out);
    }
}
