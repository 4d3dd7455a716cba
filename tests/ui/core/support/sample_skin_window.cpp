/*
 * Gives tests a skinned window whose handlers and overrides leave a trace to read afterwards. A
 * button release over a probe control becomes a notification through the manager; the window's map
 * links to the base class's map, and its own entries append to `handled`. The loader at the end
 * fills the manager's skin files from an archive.
 */
#include "support/sample_skin_window.h"

#include "support/skin_archive_fixtures.h"
#include "ui/core/manager/ui_manager.h"

namespace testing_support {

void ClickableProbe::HandleEvent(SkinUI::UIEventRecord& event)
{
    // PtInRect leaves out the right and bottom edges: with position_ 10,10-50,30 a release at
    // 49,29 clicks, and one at 50,29 goes to the base class.
    if (event.type == SkinUI::kUIEventButtonUp && manager_ != nullptr && PtInRect(&position_, event.mousePoint)) {
        manager_->RaiseNotification(this, L"click");
        return;
    }
    CControlUI::HandleEvent(event);
}

namespace {

const SkinUI::UINotifyMapEntry kSampleEntries[] = {
    SkinUI::NotifyEntryForRecord(L"click", L"okbtn", &SampleSkinWindow::OnOk),
    SkinUI::NotifyEntryForParams(L"scroll", L"", &SampleSkinWindow::OnScroll),
    SkinUI::NotifyTableEnd(),
};

}  // namespace

const SkinUI::UINotifyMap* SampleSkinWindow::GetNotifyMapTable() const
{
    // Static because the caller receives a pointer to it.
    static const SkinUI::UINotifyMap map = {WindowImplBase::GetNotifyMapTable(), kSampleEntries};
    return &map;
}

SkinUI::CControlUI* SampleSkinWindow::CreateControl(const wchar_t* tag)
{
    return wcscmp(tag, L"TestButton") == 0 ? new ClickableProbe() : nullptr;
}

LRESULT SampleSkinWindow::HandleClose(UINT message, WPARAM wParam, LPARAM lParam, bool& handledFlag)
{
    // Recorded before the base handler runs, so the code is kept whatever that does with the
    // close.
    closeCodes.push_back(wParam);
    return WindowImplBase::HandleClose(message, wParam, lParam, handledFlag);
}

void SampleSkinWindow::AfterWindowDestroyed(HWND window)
{
    WindowImplBase::AfterWindowDestroyed(window);
    destroyed = true;
}

void SampleSkinWindow::OnOk(SkinUI::UINotifyRecord&) { handled.push_back(L"ok"); }
void SampleSkinWindow::OnScroll(WPARAM, LPARAM) { handled.push_back(L"scroll"); }

bool LoadSampleSkinArchive()
{
    // The lambda runs at the first call; later calls get the same answer, a failure included,
    // without extracting again.
    static const bool loaded = [] {
        const skin_test::Extraction extraction = skin_test::extractRecorded(skin_test::readWholeFile(VANTOR_SAMPLE_SKIN_W));
        if (extraction.result != 0 || extraction.files.empty()) {
            return false;
        }
        for (const skin_test::DeliveredFile& file : extraction.files) {
            SkinUI::CUIManager::StoreSkinFile(file.path.c_str(), file.bytes.data(),
                                              static_cast<DWORD>(file.bytes.size()));
        }
        return true;
    }();
    return loaded;
}

}  // namespace testing_support
