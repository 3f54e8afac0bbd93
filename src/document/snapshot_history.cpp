// SPDX-License-Identifier: GPL-3.0-or-later
// Pushing, undoing and redoing snapshots with the stacks trimmed to their capacity.
#include "snapshot_history.h"

namespace tessivo {

// The snapshot is appended first and then the oldest entries are dropped from the front, so the
// newest 40 remain.
void SnapshotHistory::appendTrimmed(QList<EditorSnapshot>& stack, EditorSnapshot snapshot) {
    stack.append(std::move(snapshot));
    if (stack.size() > capacity) stack.remove(0, stack.size() - capacity);
}

void SnapshotHistory::push(EditorSnapshot current) {
    // A new change makes the redo future unreachable, so it is discarded.
    redo_.clear();
    appendTrimmed(undo_, std::move(current));
}

std::optional<EditorSnapshot> SnapshotHistory::move(QList<EditorSnapshot>& from, QList<EditorSnapshot>& to,
                                                    const std::function<EditorSnapshot()>& current) {
    // On an empty stack `current` is never called, so neither stack changes.
    if (from.isEmpty()) return std::nullopt;
    EditorSnapshot target = from.takeLast();
    // `current` is asked for only once a step is certain, and its snapshot goes onto the opposite
    // stack so the step can be reversed.
    appendTrimmed(to, current());
    return target;
}

std::optional<EditorSnapshot> SnapshotHistory::undo(const std::function<EditorSnapshot()>& current) {
    return move(undo_, redo_, current);
}

std::optional<EditorSnapshot> SnapshotHistory::redo(const std::function<EditorSnapshot()>& current) {
    return move(redo_, undo_, current);
}

void SnapshotHistory::editEverySnapshot(const std::function<void(EditorSnapshot&)>& edit) {
    // Both stacks are edited so that neither undo nor redo brings back what was removed.
    for (auto& snapshot : undo_) edit(snapshot);
    for (auto& snapshot : redo_) edit(snapshot);
}

void SnapshotHistory::clear() {
    undo_.clear();
    redo_.clear();
}

}  // namespace tessivo
