// The preference panels of the looks the docks share: the sixteen colour
// sets ('CPrf') and the sixteen textures ('TPrf'). Each set or texture has a
// name field ('CNnn', 'TNnn', nn = 01 to 16); a set has four colour buttons
// ('HLnn', 'MNnn', 'SHnn', 'TXnn') and swatches of three of them ('hLnn',
// 'sHnn', 'tXnn'); a texture has an image well ('TXnn') that takes a dropped
// or pasted picture. Both panels open their folder ('Open'), load ('Load')
// and save ('Save') a settings file and restore the built-in values
// ('Defa'). A colour change, a restore and a load of colour sets can be
// undone; renaming and every texture change cannot.
#pragma once

#include "settingsui/PXPrefsPanels.h"

class TColourPrefsView : public TPrefsPanel {
public:
    static constexpr ClassIDT class_ID = FourCC("CPrf");
    explicit TColourPrefsView(const PXLayoutObject& object);

    void FinishCreateSelf() override;
    void UpdatePropertyControl(OSType code) override;
    void UpdateAllControls() override;
    OSStatus ControlMessage(MessageT message, void* ioParam) override;
    void ColoursChanged() override { UpdateAllControls(); }

private:
    OSStatus ChangeColour(OSType code);
    OSStatus Rename(OSType code);
    OSStatus RestoreDefaults();
    OSStatus Load();

    Boolean mNameEdit = false; // while a name field's text goes to the model
};

class TTexturePrefsView : public TPrefsPanel {
public:
    static constexpr ClassIDT class_ID = FourCC("TPrf");
    explicit TTexturePrefsView(const PXLayoutObject& object);

    void FinishCreateSelf() override;
    void UpdatePropertyControl(OSType code) override;
    void UpdateAllControls() override;
    OSStatus ControlMessage(MessageT message, void* ioParam) override;
    void TexturesChanged() override { UpdateAllControls(); }
    // Copy (the texture's picture) and paste while a well has the focus.
    Boolean ObeyPanelCommand(CommandT command, LPane* target) override;
    Boolean FindPanelCommandStatus(CommandT command, LPane* target, Boolean* enabled) override;

private:
    OSStatus Rename(OSType code);
    OSStatus TakePicture(OSType code, const void* drop);

    Boolean mNameEdit = false;
};
