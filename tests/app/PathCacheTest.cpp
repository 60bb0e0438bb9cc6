// The paths from the own locator, kept per station locator.

#include "app/PathCache.h"

#include <gtest/gtest.h>

using namespace quorvel;

namespace {

// Checks that paths are worked out from the own locator, held per station locator, and dropped
// once the own locator changes. Results are compared with the path the locator type computes
// itself, and the size of the cache shows whether entries were kept. The codes given to the helper
// must parse.
Maidenhead grid(const char *code)
{
    return *Maidenhead::parse(QString::fromLatin1(code));
}

} // namespace

TEST(PathCache, GivesThePathOfTheOwnLocatorUntilItChanges)
{
    PathCache paths;
    EXPECT_FALSE(paths.path(grid("FN42"))) << "no path without an own locator";

    paths.setOwn(grid("JO62QM"));
    const auto first = paths.path(grid("FN42"));
    ASSERT_TRUE(first);
    EXPECT_DOUBLE_EQ(first->km, grid("JO62QM").path(grid("FN42")).km);
    EXPECT_EQ(first->bearing, grid("JO62QM").path(grid("FN42")).bearing);
    EXPECT_DOUBLE_EQ(paths.path(grid("FN42AB"))->km, grid("JO62QM").path(grid("FN42AB")).km)
        << "a finer locator is a locator of its own";
    EXPECT_EQ(paths.size(), 2);

    paths.setOwn(grid("JO62QM"));
    EXPECT_EQ(paths.size(), 2) << "the same own locator keeps the paths";

    struct Case {
        const char *name;
        std::optional<Maidenhead> own;
    };
    const Case changes[] = {{"another square", grid("IO91")},
                            {"a finer locator in the same square", grid("JO62QN")},
                            {"no own locator", std::nullopt}};
    for (const Case &change : changes) {
        // Going back to JO62QM and asking for one path puts an entry into the cache in each case;
        // without it a size of 0 would say nothing about the change that follows.
        paths.setOwn(grid("JO62QM"));
        paths.path(grid("FN42"));
        paths.setOwn(change.own);
        EXPECT_EQ(paths.size(), 0) << change.name;
        const auto path = paths.path(grid("FN42"));
        ASSERT_EQ(path.has_value(), change.own.has_value()) << change.name;
        if (path) {
            EXPECT_DOUBLE_EQ(path->km, change.own->path(grid("FN42")).km) << change.name;
        }
    }
}
