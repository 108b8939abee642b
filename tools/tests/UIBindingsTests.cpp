#include <gtest/gtest.h>

#include <memory>
#include <set>

#include "generated/ui/GenericPopUp.h"
#include "generated/ui/UIBindings.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"
#include "platform/engine/ManualClockOptions.h"
#include "platform/ui/UIPackage.h"

using namespace loom;
using namespace loom::ui;

// Every shipped package document builds every component with its generated
// class, so a document and the code that binds it never drift apart.
TEST(UIBindings, EveryShippedComponentBindsToItsGeneratedClass) {
    Engine engine(loom::ManualClockOptions());
    UIPackage::SetContentRoot(QUILLMOOR_SOURCE_DIR "/content");
    Quillmoor::BindAllUIPackages();
    std::set<std::string> added;
    ScopedLogCapture log;
    // Every package first: a component may hold an item of another package.
    for (auto& b : Quillmoor::GeneratedUIBindings()) {
        if (added.insert(b.package).second) {
            ASSERT_NE(UIPackage::AddPackage("ui/" + b.package + "/" + b.package), nullptr);
        }
    }
    for (auto& b : Quillmoor::GeneratedUIBindings()) {
        auto obj = UIPackage::CreateObjectFromURL(b.url);
        EXPECT_TRUE(obj) << b.package << "/" << b.item;
    }
    EXPECT_EQ(log->Count(LogLevel::Error), 0u);
    auto popup = Quillmoor::GenericPopUp::UI_GenericPopUpView::CreateInstance();
    ASSERT_TRUE(popup);
    EXPECT_NE(popup->m_Respone, nullptr);
    ASSERT_NE(popup->m_EnterButton, nullptr);
    EXPECT_NE(popup->m_EnterButton->m_title, nullptr) << "nested children are their own generated class";
}

TEST(UIBindings, ADownloadedDocumentWithoutAnExpectedChildFailsWithItsNames) {
    Engine engine(loom::ManualClockOptions());
    Quillmoor::BindAllUIPackages();
    // The popup as a download might bring it: its yes button is gone.
    auto text = R"({"name": "GenericPopUp", "id": ")" +
                std::string(Quillmoor::GenericPopUp::UI_GenericPopUpView::URL).substr(5, 8) +
                R"(", "items": [{"name": "GenericPopUpView", "id": "v0", "size": [10, 10],
                   "controllers": [{"name": "Respone", "pages": ["ok"]}, {"name": "Size", "pages": ["a"]}]}]})";
    ASSERT_NE(UIPackage::AddPackageFromText(text, "download"), nullptr);
    ScopedLogCapture log;
    EXPECT_EQ(Quillmoor::GenericPopUp::UI_GenericPopUpView::CreateInstance(), nullptr);
    EXPECT_TRUE(log->Contains(LogLevel::Error, "GenericPopUp/GenericPopUpView"));
    EXPECT_TRUE(log->Contains("child 'Mask' (graph) is missing"));
}
