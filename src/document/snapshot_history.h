#pragma once
// SPDX-License-Identifier: GPL-3.0-or-later
// EditorSnapshot, the whole edited document kept for undo, and SnapshotHistory, the bounded undo
// and redo stacks of the store.
#include "editor_document.h"

#include <functional>

namespace tessivo {

// An undo snapshot is a whole document. Images are shared, not copied; the drawn subject outline
// is derived and never kept (it is drawn again from the mask after an undo).
using EditorSnapshot = EditorDocument;

// The undo and redo stacks, oldest first, each capped at `capacity` snapshots.
class SnapshotHistory {
public:
    static constexpr int capacity = 40;

    const QList<EditorSnapshot>& undoStack() const { return undo_; }
    const QList<EditorSnapshot>& redoStack() const { return redo_; }
    bool canUndo() const { return !undo_.isEmpty(); }
    bool canRedo() const { return !redo_.isEmpty(); }

    // Records the current document before a change: empties redo, appends to undo.
    void push(EditorSnapshot current);
    // Moves one step: returns the snapshot to restore, after recording `current` on the other
    // stack; none (and no change) when the stack is empty.
    std::optional<EditorSnapshot> undo(const std::function<EditorSnapshot()>& current);
    std::optional<EditorSnapshot> redo(const std::function<EditorSnapshot()>& current);
    void clear();
    // Applies `edit` to every snapshot on both stacks: something removed for good (a deleted user
    // sticker) is then brought back by neither undo nor redo.
    void editEverySnapshot(const std::function<void(EditorSnapshot&)>& edit);

private:
    static void appendTrimmed(QList<EditorSnapshot>& stack, EditorSnapshot snapshot);
    static std::optional<EditorSnapshot> move(QList<EditorSnapshot>& from, QList<EditorSnapshot>& to,
                                              const std::function<EditorSnapshot()>& current);
    QList<EditorSnapshot> undo_;
    QList<EditorSnapshot> redo_;
};

}  // namespace tessivo
