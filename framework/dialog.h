// Dialogs from templates, modal with their own message loop (so the
// pre-translation chain also runs inside them) or modeless.
#pragma once

#include "framework/placement.h"
#include "framework/wnd.h"

namespace fw {

class Dialog : public Wnd {
public:
    explicit Dialog(UINT templateId, HWND parent = nullptr);

    // Creates the dialog, disables its owner and runs until EndDialog; the
    // dialog is shown at the first idle moment unless it made itself visible.
    // Returns the EndDialog result, or -1 when the dialog could not be made.
    virtual INT_PTR DoModal();

    // Modeless: the window lives until it is destroyed.
    bool Create(UINT templateId, HWND parent);

    void EndDialog(int result);

    UINT TemplateId() const { return m_templateId; }

protected:
    // Binds template controls to objects; runs before OnInitDialog.
    virtual void DoDataExchange() {}
    virtual BOOL OnInitDialog() { return TRUE; }
    virtual void OnOK() { EndDialog(IDOK); }
    virtual void OnCancel() { EndDialog(IDCANCEL); }

    BOOL PreTranslateMessage(MSG* msg) override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

    bool IsModal() const { return m_modal; }

private:
    static INT_PTR CALLBACK DialogProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
    BOOL HandleInitDialog(HWND hwnd);
    void RunModalLoop();

    UINT m_templateId;
    HWND m_parent;
    bool m_modal = false;
    bool m_continueModal = false;
    INT_PTR m_modalResult = -1;
    PlaceKeeper m_placeKeeper;  // keeps the place of a modal dialog it centred
};

}  // namespace fw
