// The panels of a layer's options window: the general panel ('GLOp') edits
// the layer's name, icon and look (colour set, slot style, texture and its
// mode, each with a button that gives every other layer of the dock the
// same), its tab icon and label options and automatic arranging; the actions
// panel ('ALOp') only shows the dock's lock.
#pragma once

#include "settingsui/PXLayerOptionsWindow.h"

class TGeneralLayerOptionsView : public TSettingsPanel {
public:
    static constexpr ClassIDT class_ID = FourCC("GLOp");
    explicit TGeneralLayerOptionsView(const PXLayoutObject& object);

    void FinishCreateSelf() override;
    void ListenToMessage(MessageT message, void* ioParam) override;
    void UpdatePropertyControl(OSType code) override;
    void UpdateAllControls() override;
    OSStatus ControlChanged(MessageT message, SInt32 value) override;
    // Which of the look controls can be used: a theme decides alone (the
    // colours only where it has them); without one a system slot style
    // draws no colour or texture.
    void UpdateLookControls();
    // The colour-set menu's items take the sets' names; the texture menu's
    // the textures' names.
    void RebuildColourMenu();
    void RebuildTextureMenu();
    // Clear in the icon well gives the layer its default icon back.
    Boolean ObeyPanelCommand(CommandT command, LPane* target) override;
    Boolean FindPanelCommandStatus(CommandT command, LPane* target, Boolean* enabled) override;

private:
    // The layer's look value of code ('pCLR', 'pSTY', 'pTXT', 'pTXM') given
    // to every other layer of the dock, without undo.
    OSStatus CopyToOtherLayers(OSType code);
    OSStatus IconDropped(void* drop);
};

class TActionLayerOptionsView : public TSettingsPanel {
public:
    static constexpr ClassIDT class_ID = FourCC("ALOp");
    explicit TActionLayerOptionsView(const PXLayoutObject& object) : TSettingsPanel(object) {}
};

// Makes the layout maker know both panels.
void RegisterLayerOptionsPanels();
