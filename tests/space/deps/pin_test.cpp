/*
 * Checks how a requirement is rewritten to an exact version, first for single lines and then for
 * whole files. The rows settle when two names are the same package and which parts of a line
 * survive; the file cases settle line ends and refusals.
 */
#include "space/deps/pin.h"

#include <gtest/gtest.h>

#include "space/deps/manager.h"

TEST(RequirementPin, rewrites_the_first_line_naming_the_package) {
    // Where want equals line, nothing matched. Letter case is ignored and "-" equals "_", but a
    // dot stays distinct, and "django" does not match the longer "djangorestframework". Extras,
    // markers and a trailing backslash are kept, while a comment goes.
    const struct {
        const char* line;
        const char* package;
        const char* want;
    } cases[] = {
        {"Django>=3.2", "django", "Django==4.2.1"},
        {"django>=3.2", "Django", "django==4.2.1"},
        {"requests[security,socks]>=2.0 ; python_version < '3.8'", "requests",
         "requests[security,socks]==4.2.1; python_version < '3.8'"},
        {"typing_extensions>=4", "typing-extensions", "typing_extensions==4.2.1"},
        {"typing-extensions", "typing_extensions", "typing-extensions==4.2.1"},
        {"zope.interface>=5", "zope-interface", "zope.interface>=5"},
        {"# django>=3", "django", "# django>=3"},
        {"-e .", "e", "-e ."},
        {"django==3.2  # LTS", "django", "django==4.2.1"},
        {"  django>=3.2", "django", "django==4.2.1"},
        {"django>=3.2 \\", "django", "django==4.2.1 \\"},
        {"djangorestframework>=3", "django", "djangorestframework>=3"},
    };
    for (const auto& c : cases) {
        bool matched = false;
        EXPECT_EQ(deps::pin_requirement_line(c.line, c.package, "4.2.1", matched), c.want) << c.line;
    }
}

TEST(RequirementPin, touches_one_line_keeps_the_final_line_feed_and_refuses_hashes) {
    // The carriage return is dropped, and the second django line stays because only the first
    // match is pinned.
    auto pinned = deps::pin_requirements_file("flask\r\nDjango>=3\ndjango<5\n", "django", "4.2.1");
    EXPECT_EQ(pinned.text, "flask\nDjango==4.2.1\ndjango<5\n");
    EXPECT_EQ(deps::pin_requirements_file("flask\nDjango>=3", "django", "4.2.1").text, "flask\nDjango==4.2.1");
    EXPECT_EQ(deps::pin_requirements_file("flask\n", "django", "4.2.1").refusal, deps::PinRefusal::NotListed);

    // The hashes stand on continuation lines, so the refusal has to look past the line with the
    // name.
    const auto hashed = deps::pin_requirements_file(
        "django==3.2 \\\n    --hash=sha256:aaaa \\\n    --hash=sha256:bbbb\nflask\n", "django", "4.2.1");
    EXPECT_EQ(hashed.text, std::nullopt);
    EXPECT_EQ(hashed.refusal, deps::PinRefusal::Hashed);
    EXPECT_EQ(deps::pin_requirements_file("django==3.2 --hash=sha256:aaaa\n", "django", "4.2.1").refusal,
              deps::PinRefusal::Hashed);
}
