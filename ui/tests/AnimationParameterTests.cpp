// The networked animation parameters: a parametric animation that every peer
// applies alike each tick, and random animator floats drawn once by the state
// authority.

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <sstream>

#include "agents/tests/AgentTestKit.h"
#include "core/util/DirectionHelper.h"
#include "platform/animation/AnimatorController.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/engine/Random.h"
#include "platform/engine/TemplateDocument.h"
#include "platform/engine/Templates.h"
#include "platform/net/NetComponents.h"
#include "platform/net/NetworkObject.h"
#include "ui/effects/AnimationParameters.h"

namespace Quillmoor::test {
namespace {

using Agents::testing::DevicesFixture;
using AnimationHelper::RandomAnimatorFloatParameter;
using AnimationHelper::TargetParameter;
using loom::net::GameMode;

// Records what each tick hands it.
class RecordingBehaviour final : public loom::Component, public IParametricBehaviour {
public:
    LOOM_COMPONENT(RecordingBehaviour)
    void SetParameter(float value) override { values.push_back(value); }
    // One entry per SetParameter call, oldest first. The tests read it by position, so it is never
    // cleared or sorted.
    std::vector<float> values;
};

constexpr const char* kWall = "UiTest.RotatingWall";

// Uses one tangent for both sides of the key. Key(0, 0, 1) and Key(1, 1, 1) together make a
// straight line, which at time 0.5 has the value 0.5.
std::shared_ptr<ParameterCurveKey> Key(float time, float value, float tangent) {
    auto key = std::make_shared<ParameterCurveKey>();
    key->time = time;
    key->value = value;
    key->inTangent = key->outTangent = tangent;
    return key;
}

struct Walls : DevicesFixture {
    void SetUp() override {
        auto& registry = loom::TemplateRegistry::Instance();
        // The registry is reached through a static Instance() and SetUp runs again for each test,
        // so the name is registered only if it is not there yet.
        if (!registry.Has(kWall))
            registry.Register(kWall, [](loom::GameObject& root) {
                root.AddComponent<loom::net::NetworkObject>();
                auto* recorder = loom::GameObject::Create("Wall", &root)->AddComponent<RecordingBehaviour>();
                auto* animator = root.AddComponent<ParametricBehaviourAnimator>();
                // The second entry, the root's transform, is not an IParametricBehaviour. The
                // first test expects the error logged for it, and expects the recorder beside it
                // to get its values all the same.
                animator->_parametricBehaviourComponents = {recorder, root.transform()};
                animator->_lifetime = 2.0f;
                animator->_animationCurveKeys = {Key(0, 0, 1), Key(1, 1, 1)};
            });
        // The order fixes the peer numbers used everywhere below: 0 is the host and 1 is the
        // client.
        StartPeers({GameMode::Host, GameMode::Client});
    }
    // Finds one peer's own copy of the networked object. The id is shared between peers but the
    // pointers are not, so a result belongs to the peer it was asked for.
    template <class T>
    T* On(size_t peer, loom::net::NetworkId id) {
        auto in = devices->Enter(peer);
        auto* o = peers[peer].runner->FindObject(id);
        // Null when this peer has no object with the id, so callers check the pointer before they
        // use it. The search includes children because the recorder sits on the child "Wall".
        return o ? o->gameObject()->GetComponentInChildren<T>() : nullptr;
    }
};

TEST_F(Walls, AWallStartsClampedAndEveryPeerAppliesOnlyTheHostsValues) {
    // Opened before the spawn, because the error checked below is logged from Awake, while the
    // object is being made.
    loom::ScopedLogCapture capture;
    loom::net::NetworkId id;
    {
        auto in = devices->Enter(0);
        id = peers[0]
                 .runner
                 ->Spawn(kWall, {}, loom::Quaternion::identity(), loom::net::PlayerRef::None(),
                         [](loom::net::NetworkRunner&, loom::net::NetworkObject& o) {
                             // Sets the start value before the object spawns. 1.3 lies above the
                             // top of the range, so the first value applied must come out as 1.
                             o.GetComponent<ParametricBehaviourAnimator>()->OnBeforeSpawn(1.3f);
                         })
                 ->id();
    }
    devices->RunFrames(120);
    auto* host = On<RecordingBehaviour>(0, id);
    auto* client = On<RecordingBehaviour>(1, id);
    ASSERT_TRUE(host && client);
    ASSERT_FALSE(host->values.empty());
    ASSERT_GT(client->values.size(), 30u);
    EXPECT_EQ(host->values.front(), 1.0f) << "1.3 starts clamped to 1";
    EXPECT_EQ(client->values.front(), 1.0f);
    // Both ends are strict. The wall starts at 1, so a last value between 0 and 1 shows that it
    // wrapped and went on. A step is at most 0.005, so even 120 ticks add no more than 0.6 and
    // cannot reach 1 again.
    EXPECT_GT(client->values.back(), 0.0f) << "the client moved on with the host";
    EXPECT_LT(client->values.back(), 1.0f);
    EXPECT_TRUE(capture->Contains(loom::LogLevel::Error,
                                  "ParametricBehaviourAnimation.Awake(): UiTest.RotatingWall is "
                                  "not an IParametricBehaviour!"));

    // The client applies the host's values, in the host's order, never one of
    // its own: each is a value the host applied at some tick.
    size_t at = 0;
    // Walks both lists with one cursor that never goes back, so the client may skip or repeat host
    // values but not reorder them. With host 1, 0, 0.1, 0.2 and client 1, 0.1, 0.1, 0.2 the cursor
    // stops at 2, 2 and 3. Index 0 was compared above.
    for (size_t i = 1; i < client->values.size(); ++i) {
        while (at < host->values.size() && host->values[at] != client->values[i]) ++at;
        // The cursor reaches the end of the host's list only when the client's value does not
        // occur in what is left of it.
        ASSERT_LT(at, host->values.size()) << "client value " << client->values[i] << " at " << i;
    }
    // The host steps grow with the curve (0 first, then more each tick).
    auto* animator = On<ParametricBehaviourAnimator>(0, id);
    EXPECT_GT(animator->ParameterValue(), 0.0f);
    // The two samples lie 30 ticks apart, at most 0.15 in value, and come soon after the wrap, so
    // no second wrap can fall between them and turn the comparison round.
    EXPECT_GT(host->values[60], host->values[30]);
}

TEST_F(Walls, TheShippedWallTurnsOnACircleOverTwoSeconds) {
    // The component types are registered before the document that is built from them.
    RegisterAnimationParameterComponents();
    loom::net::RegisterComponents();
    // The path starts from a directory set at build time, so the test does not depend on where it
    // is run from.
    std::ifstream in(std::string(QUILLMOOR_SOURCE_DIR) + "/content/Templates/RotatingWall.json");
    std::stringstream text;
    text << in.rdbuf();
    // A file that cannot be opened leaves the text empty, and parse throws on empty text, so the
    // test fails here and not at a later check.
    auto doc = nlohmann::json::parse(text.str());
    // Replaces the name so that the key registered here is the one given to Spawn below.
    doc["name"] = "Templates/RotatingWall.json";
    std::vector<std::string> errors;
    ASSERT_TRUE(loom::TemplateDocument::Register(doc.dump(), "wall", &errors))
        << ::testing::PrintToString(errors);
    const auto id = Spawn(0, "Templates/RotatingWall.json")->id();
    devices->RunFrames(5);
    // Read on the client, so the checks cover the template as a remote peer builds it.
    auto* animator = On<ParametricBehaviourAnimator>(1, id);
    ASSERT_NE(animator, nullptr);
    EXPECT_EQ(animator->parametricBehaviours().size(), 1u);
    EXPECT_EQ(animator->_lifetime, 2.0f);
    EXPECT_EQ(animator->_animationCurve.Evaluate(1.0f), 1.0f);
    EXPECT_EQ(animator->_animationCurve.Evaluate(0.0f), 0.0f);
}

TEST(ParametricAnimator, TheChangeFollowsTheCurveOverOnePassAndWrapsModuloOne) {
    // Tangents of 1 between (0, 0) and (1, 1) make the curve's value equal to its time, so the
    // expected changes can be worked out by hand.
    loom::animation::AnimationCurve rising({{0, 0, 1, 1}, {1, 1, 1, 1}});
    struct Case {
        float current, total, change;
    };
    // The change is 0.005 times the curve's value at current / total. 1 of 2 gives 0.5 and so
    // 0.0025, and 2 of 2 gives the full 0.005. 5 of 2 stays at the end of the curve; starting over
    // at 2.5 would give 0.0025 again.
    for (const Case& c : {Case{0, 2, 0}, Case{1, 2, 0.0025f}, Case{2, 2, 0.005f}, Case{5, 2, 0.005f}}) {
        EXPECT_NEAR(
            ParametricBehaviourAnimator::CalculateCurrentChangeInParameterValue(rising, c.current, c.total),
            c.change, 1e-6f)
            << c.current << " of " << c.total;
    }
    // The time axis runs to 3 here instead of 1, and the step is still 0.005 times the value 1.
    const auto flat = loom::animation::AnimationCurve::Constant(0, 3, 1);
    EXPECT_FLOAT_EQ(ParametricBehaviourAnimator::CalculateCurrentChangeInParameterValue(flat, 0.4f, 1),
                    0.005f)
        << "a flat curve advances 0.005 a tick whatever its time axis";
}

constexpr const char* kRandom = "UiTest.RandomFloats";

struct RandomFloats : DevicesFixture {
    void SetUp() override {
        auto& registry = loom::TemplateRegistry::Instance();
        if (!registry.Has(kRandom))
            registry.Register(kRandom, [](loom::GameObject& root) {
                root.AddComponent<loom::net::NetworkObject>();
                auto controller = std::make_shared<loom::animation::AnimatorController>("Flicker");
                // The names must match the ParameterName of the targets below, as the values are
                // read back from the animator by name.
                controller->AddParameter("Speed", loom::animation::AnimatorParameterType::Float)
                    .AddParameter("Offset", loom::animation::AnimatorParameterType::Float);
                auto* animator = root.AddComponent<loom::animation::Animator>();
                animator->SetRuntimeAnimatorController(controller);
                auto* random = root.AddComponent<RandomAnimatorFloatParameter>();
                random->_animator = animator;
                auto speed = std::make_shared<TargetParameter>();
                speed->ParameterName = "Speed";
                // Neither this range nor the one for "Offset" contains 0, so a value other than 0
                // shows that a draw reached the animator.
                speed->MinimumValue = 0.5f;
                speed->MaximumValue = 2.5f;
                auto offset = std::make_shared<TargetParameter>();
                offset->ParameterName = "Offset";
                offset->MinimumValue = -3.25f;
                offset->MaximumValue = -1.0f;
                // The list has two entries, so 0 and 1 are its valid indices. The test relies on 7
                // lying outside it.
                random->_targetParameters = {speed, offset};
            });
        StartPeers({GameMode::Host, GameMode::Client});
    }
    loom::animation::Animator* On(size_t peer, loom::net::NetworkId id) {
        auto in = devices->Enter(peer);
        auto* o = peers[peer].runner->FindObject(id);
        return o ? o->GetComponent<loom::animation::Animator>() : nullptr;
    }
};

TEST_F(RandomFloats, TheHostDrawsOnceAndEveryPeerPlaysTheSameValues) {
    // Spawned on peer 0, the host, which is the state authority that draws the values.
    const auto id = Spawn(0, kRandom)->id();
    devices->RunFrames(10);
    auto* host = On(0, id);
    auto* client = On(1, id);
    ASSERT_TRUE(host && client);
    for (const char* name : {"Speed", "Offset"}) {
        float hostValue = 0, clientValue = 0;
        {
            // Each value is read inside its own peer's scope, and the first scope closes before
            // the second opens.
            auto in = devices->Enter(0);
            hostValue = host->GetFloat(name);
        }
        {
            auto in = devices->Enter(1);
            clientValue = client->GetFloat(name);
        }
        EXPECT_NE(hostValue, 0.0f) << name;
        // Passes the host's value through the same encoding before comparing. A host value of
        // 1.2344 is expected as 1.234 on the client, so comparing the two directly would fail.
        EXPECT_EQ(clientValue,
                  loom::net::RoundedFloat<1000>::Decode(loom::net::RoundedFloat<1000>::Encode(hostValue)))
            << name << ": the wire carries thousandths, the host keeps the exact value";
    }

    // An index neither list has changes nothing anywhere.
    float before = 0;
    {
        auto in = devices->Enter(0);
        before = host->GetFloat("Speed");
        // 9 lies outside both ranges, so the call could not pass unseen by matching the value
        // already there.
        peers[0].runner->FindObject(id)->GetComponent<RandomAnimatorFloatParameter>()->RPC_SetAnimatorFloat(
            7, 9.0f);
    }
    devices->RunFrames(5);
    auto in = devices->Enter(0);
    EXPECT_EQ(host->GetFloat("Speed"), before);
}

TEST(RandomAnimatorFloat, ValuesStayInTheRangeUnlessItCannotBeHit) {
    loom::Log::SetStderrEnabled(false);
    // A fixed seed makes all the draws below the same in each run.
    loom::Random::InitState(54);
    TargetParameter p;
    p.ParameterName = "Speed";
    p.MinimumValue = 0.5f;
    p.MaximumValue = 2.5f;
    for (int i = 0; i < 300; ++i) {
        const float v = RandomAnimatorFloatParameter::GenerateRandomFloat(p);
        ASSERT_GE(v, 0.5f);
        ASSERT_LE(v, 2.5f);
    }
    // Equal whole bounds practically never hit: after the checks the last
    // value, between 2 and 3, is used as it is.
    p.MinimumValue = p.MaximumValue = 2.0f;
    const float v = RandomAnimatorFloatParameter::GenerateRandomFloat(p);
    // The lower bound is strict: a result clamped to the bounds would be exactly 2 and fail here.
    EXPECT_GT(v, 2.0f);
    EXPECT_LE(v, 3.0f);

    loom::Log::SetStderrEnabled(true);
}

}  // namespace
}  // namespace Quillmoor::test
