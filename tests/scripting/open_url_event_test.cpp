// The open-URL event: text that makes no address to open is refused with an
// error, for a sender that waits for the answer and for one that does not.
#include "platform/appleevents/AppleEvents.h"
#include "scripting/PXScriptClasses.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// The handler's answer to an open-URL event with the text, and the reply's
// direct value (a status) when it has one.
OSErr OpenURL(const std::string& text, bool wantsReply, bool* hasValue) {
    AppleEvent event, reply;
    AECreateAppleEvent(kInternetEventClass, kAEGetURL, nullptr, kAutoGenerateReturnID, 0, &event);
    AEPutParamPtr(&event, keyDirectObject, typeUTF8Text, text.data(), Size(text.size()));
    Boolean repq = wantsReply;
    AEPutAttributePtr(&event, FourCC("repq"), typeBoolean, &repq, 1);
    AECreateAppleEvent(kCoreEventClass, kAEAnswer, nullptr, kAutoGenerateReturnID, 0, &reply);
    OSErr err = OpenURLEventHandler(&event, &reply, 0);
    Size size = 0;
    DescType type;
    *hasValue = AESizeOfParam(&reply, keyDirectObject, &type, &size) == noErr;
    AEDisposeDesc(&reply);
    AEDisposeDesc(&event);
    return err;
}

TEST(OpenURLEvent, TextThatMakesNoAddressIsRefused) {
    const char* texts[] = {"not a URL at all", "no-scheme/here", ""};
    for (const char* text : texts) {
        for (bool wantsReply : {true, false}) {
            SCOPED_TRACE(std::string("\"") + text + (wantsReply ? "\", answer awaited" : "\""));
            bool hasValue = true;
            EXPECT_EQ(OpenURL(text, wantsReply, &hasValue), errAECoercionFail);
            EXPECT_FALSE(hasValue) << "no status as if an open had been tried";
        }
    }
}

} // namespace
