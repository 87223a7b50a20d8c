// Styled clipping text: the text object's style runs as a flattened 'ustl'
// stream and back, the clipping window's text style, and the test whether a
// text holds any styling worth storing beside its plain characters.
#pragma once

#include "platform/cf/CF.h"
#include "platform/text/StyledText.h"

// The runs of the whole text, each with a style of its own; null when the
// text has no styled runs or the stream cannot be made. The caller releases it.
CFDataRef CopyStyleRunsAsData(TXNObject object);
// Sets the stream's styles on the text run by run from its start. Empty,
// missing or damaged data changes nothing and gives 0; otherwise the status of
// the first failed change, else 0.
OSStatus ApplyStyleRunsFromData(CFDataRef data, TXNObject object);
// The text object, made from the classic text's characters (text, in the
// application's text encoding), takes the styles of the classic style scrap
// ('styl': a count, then per run its starting byte, line height, ascent,
// font number, face, size and colour, 20 bytes each): each run's size,
// colour, bold, italic and underline, and its font when this system knows
// the number. A scrap whose
// count overruns its bytes, or whose runs start out of order or past the
// text, is damaged: nothing is set and kATSUBadStreamErr comes back. -50 for
// a null argument.
OSStatus LoadStyledTextIntoTextObject(CFDataRef text, CFDataRef style, TXNObject object);
// Sets the clipping style (the default) on the whole text.
OSStatus SetClippingTextStyle(TXNObject object);
// A new style in the "ClippingWindowFontName" font at "ClippingWindowFontSize"
// points (neither when the font is unknown). The style is made even when the
// font cannot be set; the result is that of making it.
OSStatus CreateClippingTextStyle(ATSUStyle* outStyle);
// True when the text has no runs, or one run in the clipping style.
Boolean IsPlainClippingText(TXNObject object);
