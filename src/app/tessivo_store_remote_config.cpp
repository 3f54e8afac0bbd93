// SPDX-License-Identifier: GPL-3.0-or-later
// The store's side of the remote configuration: the one fetch per process, applying the update
// prompt and the Nubra switch, and closing an optional prompt.
#include "tessivo_store.h"

#include "preferences.h"

namespace tessivo {

void TessivoStore::requestRemoteConfiguration() {
    if (hasRequestedRemoteConfiguration) return;
    hasRequestedRemoteConfiguration = true;
    cancelTask(remoteConfigTask);
    const TaskHandle task = makeTask();
    remoteConfigTask = task;

    QPointer<TessivoStore> weak(this);
    auto apply = [weak, task](const AppRemoteConfiguration& configuration) {
        if (!weak || task->isCancelled()) return;
        weak->applyRemoteConfiguration(configuration);
        if (weak->remoteConfigTask == task) weak->remoteConfigTask.reset();
        emit weak->remoteConfigurationApplied();
    };
    if (!remoteConfigurationFetcher_) {
        // Not configured: the defaults, applied like a fetched result.
        applyOn(this, [apply] { apply(AppRemoteConfiguration{}); });
        return;
    }
    // Preferences are read on the main thread only; the fetcher gets the value, not the store.
    remoteConfigurationFetcher_->fetchConfiguration(preferences_->textValue(Preferences::dismissedUpdatePromptVersionKey),
                                                    std::move(apply));
}

void TessivoStore::applyRemoteConfiguration(const AppRemoteConfiguration& configuration) {
    setUpdatePrompt(configuration.updatePrompt);
    setIsNubraEnabled(configuration.isNubraEnabled);
    if (configuration.isNubraEnabled) return;
    // Nubra is switched off: its tool, style and caption text leave the document, without an undo step.
    if (m_editorTool == EditorTool::nubra) setEditorToolField(EditorTool::entity);
    setNubraStyleField(NubraStyle::none);
    TextOverlay caption = m_document.caption;
    caption.content.clear();
    setTextOverlay(caption);
    requestEditorPreviewRender();
}

void TessivoStore::dismissUpdatePrompt() {
    if (!m_updatePrompt || m_updatePrompt->isRequired) return;
    preferences_->setText(Preferences::dismissedUpdatePromptVersionKey, m_updatePrompt->version);
    setUpdatePrompt(std::nullopt);
}

}  // namespace tessivo
