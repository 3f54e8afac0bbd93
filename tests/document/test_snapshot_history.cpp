// SPDX-License-Identifier: GPL-3.0-or-later
// Tests of the undo history: empty stacks, the capacity, and what push, undo and redo do to each
// stack.
#include "document/snapshot_history.h"

#include <gtest/gtest.h>

using namespace tessivo;

namespace {
// Builds a snapshot marked only by its stroke width, so the tests can tell which snapshot a stack
// holds.
EditorSnapshot snapshotWithWidth(double width) {
    EditorSnapshot s;
    s.strokeWidth = width;
    return s;
}
}  // namespace

// undo takes a function that gives the current state, which moves onto the redo stack, and returns
// the snapshot it popped. With the undo stack empty it returns nullopt and the redo stack stays as
// it was.
TEST(SnapshotHistory, UndoOnEmptyStackChangesNothing) {
    SnapshotHistory h;
    h.push(snapshotWithWidth(1));
    ASSERT_TRUE(h.undo([] { return snapshotWithWidth(2); }));
    EXPECT_EQ(h.redoStack().size(), 1);
    EXPECT_FALSE(h.undo([] { return snapshotWithWidth(3); }).has_value());
    EXPECT_EQ(h.redoStack().size(), 1);
    EXPECT_DOUBLE_EQ(h.redoStack().last().strokeWidth, 2);
}

// 45 pushes keep the newest 40, widths 5 to 44.
TEST(SnapshotHistory, CapsAtFortyDroppingOldest) {
    SnapshotHistory h;
    for (int i = 0; i < 45; ++i) h.push(snapshotWithWidth(i));
    ASSERT_EQ(h.undoStack().size(), 40);
    EXPECT_DOUBLE_EQ(h.undoStack().first().strokeWidth, 5);
    EXPECT_DOUBLE_EQ(h.undoStack().last().strokeWidth, 44);
}

// Push 0 and 1, then undo with current state 2: undo returns 1, leaving undo [0] and redo [2].
// Redo with current state 1 then returns 2, leaving undo [0, 1] and redo empty.
TEST(SnapshotHistory, PushEmptiesRedoButMovesDoNot) {
    SnapshotHistory h;
    h.push(snapshotWithWidth(0));
    h.push(snapshotWithWidth(1));
    auto restored = h.undo([] { return snapshotWithWidth(2); });
    ASSERT_TRUE(restored);
    EXPECT_DOUBLE_EQ(restored->strokeWidth, 1);
    EXPECT_EQ(h.undoStack().size(), 1);
    EXPECT_EQ(h.redoStack().size(), 1);
    auto again = h.redo([] { return snapshotWithWidth(1); });
    ASSERT_TRUE(again);
    EXPECT_DOUBLE_EQ(again->strokeWidth, 2);
    EXPECT_EQ(h.undoStack().size(), 2);
    EXPECT_TRUE(h.redoStack().isEmpty());
    h.undo([] { return snapshotWithWidth(2); });
    // A new push after an undo drops the redo stack.
    h.push(snapshotWithWidth(7));
    EXPECT_TRUE(h.redoStack().isEmpty());
}

TEST(SnapshotHistory, MovesTrimTheReceivingStack) {
    SnapshotHistory h;
    for (int i = 0; i < 40; ++i) h.push(snapshotWithWidth(i));
    // Forty undos fill the redo stack to forty; the undo stack is then empty.
    for (int i = 0; i < 40; ++i) ASSERT_TRUE(h.undo([&] { return snapshotWithWidth(100 + i); }));
    EXPECT_EQ(h.redoStack().size(), 40);
    EXPECT_FALSE(h.canUndo());
}
