// The game page's document event sink: logs the target of clicks on links to
// the debugger output and changes nothing in the page.
#pragma once

#include "framework/com_object.h"

#include <windows.h>
#include <oaidl.h>

class SDocEvtHandler final : public fw::InvokeOnly<fw::ComObject<IDispatch>> {
public:
    SDocEvtHandler() = default;

    // IUnknown: also answers the element and document event interfaces, the
    // ones a connection point may ask the sink for.
    STDMETHODIMP QueryInterface(REFIID riid, void** object) override;

    // IDispatch: only the click event (-600) is handled.
    STDMETHODIMP Invoke(DISPID id, REFIID, LCID, WORD, DISPPARAMS* params, VARIANT* result, EXCEPINFO*,
                        UINT*) override;

    // Walks from the event's source element up to the first link and writes
    // its href; a failed read ends the walk without output.
    void OnDocumentClick(IDispatch* eventObject);

private:
    ~SDocEvtHandler() override = default;
};

// {3050F617-98B5-11CF-BB82-00AA00BDCE0B}
constexpr IID kDiidHtmlElementEvents2 = {0x3050F617, 0x98B5, 0x11CF, {0xBB, 0x82, 0x00, 0xAA, 0x00, 0xBD, 0xCE, 0x0B}};
// {3050F613-98B5-11CF-BB82-00AA00BDCE0B}
constexpr IID kDiidHtmlDocumentEvents2 = {0x3050F613, 0x98B5, 0x11CF, {0xBB, 0x82, 0x00, 0xAA, 0x00, 0xBD, 0xCE, 0x0B}};
