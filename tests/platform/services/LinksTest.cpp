/*
 * Checks which addresses may be opened, and that a reason is given exactly when one is refused.
 */
#include "platform/services/Links.h"

#include <gtest/gtest.h>

#include <string>

TEST(Links, OnlyPlainHttpsAddressesAreOpened)
{
    struct Case
    {
        std::string url;
        bool isOpenable;
    };
    // The last address is 20 characters of prefix plus MAX_LENGTH more, so it exceeds the limit by
    // 20.
    const Case cases[] = {
        {"https://shop.example.com/torvane", true},
        {"https://", false},
        {"http://shop.example.com", false},
        {"file:///etc/passwd", false},
        {"None", false},
        {"https://example.com/a b", false},
        {"https://example.com/\n--option", false},
        {"https://example.com/" + std::string(engine::Links::MAX_LENGTH, 'a'), false},
    };
    for (const Case& c : cases)
    {
        std::string why;
        EXPECT_EQ(engine::Links::IsOpenable(c.url, &why), c.isOpenable) << c.url;
        EXPECT_EQ(why.empty(), c.isOpenable) << c.url;
        if (!c.isOpenable)
        {
            // Open is called for refused addresses only, so the test launches no browser.
            EXPECT_FALSE(engine::Links::Open(c.url)) << c.url;
        }
    }
}
