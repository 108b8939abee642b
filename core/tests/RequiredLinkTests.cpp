// Required links and slots: what a road's check reports, and how a link
// reads and is assigned like the hook it replaces.

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>

#include "core/wiring/RequiredLink.h"
#include "platform/engine/Engine.h"

namespace {

using namespace Quillmoor::Wiring;

struct Probe {
    virtual ~Probe() = default;
};

// Declared as a layer's header declares its links.
struct Layer {
    // Static inline lets a header define the link once for the whole process, so a value set by
    // one test is still there in the next.
    static inline RequiredLink<int(int)> twice{"Layer::twice", Road::Device | Road::Mission};
    static inline RequiredLink<void()> serverOnly{"Layer::serverOnly", Road::Server};
    // The text IProbe is the name that the checks report; it is given by hand and not derived from
    // the type Probe.
    static inline RequiredSlot<Probe> probe{"IProbe", Road::Device | Road::Server | Road::Mission};
};

// Looks for one name instead of comparing whole lists, so links declared elsewhere in the test
// binary cannot upset the result.
bool Names(const std::vector<const Link*>& links, const std::string& name) {
    return std::any_of(links.begin(), links.end(), [&](const Link* l) { return l->name() == name; });
}

TEST(RequiredLink, ReadsAndAssignsLikeTheHookItReplaces) {
    EXPECT_FALSE(Layer::twice);
    Layer::twice = [](int v) { return v * 2; };
    ASSERT_TRUE(Layer::twice);
    EXPECT_EQ(Layer::twice(21), 42);
    // The link converts to a std::function, so code that takes the plain hook accepts the link as
    // it is.
    const std::function<int(int)>& asFunction = Layer::twice;
    EXPECT_EQ(asFunction(4), 8);
    Layer::twice = nullptr;
    EXPECT_FALSE(Layer::twice);
    EXPECT_FALSE(Layer::twice.IsSet());
}

TEST(RequiredLink, EachRoadsCheckNamesItsUnsetLinksWithTheirHeaders) {
    loom::Engine engine;
    // The links are statics shared with the other tests, so each starts here from a known unset
    // state.
    Layer::twice = nullptr;
    Layer::serverOnly = nullptr;
    Layer::probe = nullptr;
    const struct {
        // The flags say which links must be reported: twice includes Device and serverOnly is for
        // Server, so each process names one and not the other.
        Road process;
        bool twice, serverOnly;
    } cases[] = {{Road::Device, true, false}, {Road::Server, false, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(ToString(c.process));
        const auto unset = UnsetAtBoot(c.process);
        EXPECT_EQ(Names(unset, "Layer::twice"), c.twice);
        EXPECT_EQ(Names(unset, "Layer::serverOnly"), c.serverOnly);
        EXPECT_FALSE(Names(unset, "IProbe")) << "a slot is filled by a scene, never at boot";
    }
    // A scene road's check takes the slots and the hooks of that scene and process.
    EXPECT_TRUE(Names(UnsetInScene(Road::Mission, Road::Device), "IProbe"));
    EXPECT_TRUE(Names(UnsetInScene(Road::Mission, Road::Device), "Layer::twice"));
    // A hook must match both the scene and the process. twice carries Device and Mission, so
    // Mission on a Server leaves it out although the scene fits.
    EXPECT_FALSE(Names(UnsetInScene(Road::Mission, Road::Server), "Layer::twice"));
    // The slot does not list Home, so a Home scene may leave it empty without a report.
    EXPECT_FALSE(Names(UnsetInScene(Road::Home, Road::Device), "IProbe"));

    Layer::twice = [](int v) { return v; };
    Probe probe;
    Layer::probe = &probe;
    EXPECT_EQ(Layer::probe.get(), &probe);
    EXPECT_FALSE(Names(UnsetAtBoot(Road::Device), "Layer::twice"));
    EXPECT_FALSE(Names(UnsetInScene(Road::Mission, Road::Device), "IProbe"));

    // The report: one line a link, with its header from the repository root.
    const std::string line = Describe({&Layer::serverOnly});
    // The path is that of the source which declares the link, here this test, and the last word is
    // the road that needs it.
    EXPECT_EQ(line, "  Layer::serverOnly (core/tests/RequiredLinkTests.cpp; server)\n");
    Layer::twice = nullptr;
    // Probe is a local variable, so the slot must be cleared before the test ends or it would keep
    // a dangling pointer.
    Layer::probe = nullptr;
}

// A slot keeps one value per engine when the engines are separate devices. Engine::Scope selects
// whose value is read or written, so filling it under two must leave the value under one
// untouched.
TEST(RequiredLink, ASlotIsTheDevicesOwn) {
    auto device = [] {
        loom::EngineOptions o;
        // Gives each engine its own device state; the two engines here must not share a slot.
        o.separateDevice = true;
        return o;
    };
    loom::Engine one(device()), two(device());
    Probe first, second;
    {
        loom::Engine::Scope at(one);
        Layer::probe = &first;
    }
    {
        loom::Engine::Scope at(two);
        EXPECT_EQ(Layer::probe.get(), nullptr) << "another device has not filled it";
        Layer::probe = &second;
    }
    // Returning to the first engine after the second has filled its slot shows that nothing was
    // overwritten.
    loom::Engine::Scope at(one);
    EXPECT_EQ(Layer::probe.get(), &first);
    Layer::probe = nullptr;
}

TEST(RequiredLink, HeadersAreNamedFromTheRepositoryRoot) {
    // In the first two cases everything up to and including the directory after include/ is cut
    // off, which leaves the path as the repository has it. A path without that part comes back
    // unchanged.
    const struct {
        const char* seen;
        const char* header;
    } cases[] = {
        {"/build/test/include/quillmoor_ui/ui/onboarding/TutorialRewardClaimViewLogic.h",
         "ui/onboarding/TutorialRewardClaimViewLogic.h"},
        {"/x/include/loom_engine/platform/engine/Engine.h", "platform/engine/Engine.h"},
        {"elsewhere/Thing.h", "elsewhere/Thing.h"},
    };
    for (const auto& c : cases) EXPECT_EQ(HeaderPath(c.seen), c.header) << c.seen;
}

}  // namespace
