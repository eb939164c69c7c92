#pragma once

/// Small types of the keyed comparison of the diff engine.
namespace QSAlgoTypes
{
/// A key's entry in the key index.
struct State
{
    /// Position of the row in `from`, -1 when the key is absent there.
    int posF = -1;
    /// Position of the row in `to`, -1 when the key is absent there.
    int posT = -1;
    /// The row has been moved forward during the walk.
    bool isMoved = false;
};

/// The pending run of moved rows; pending while posF is not negative.
struct MoveOp
{
    /// Position in `from` of the run's first row.
    int posF = -1;
    /// Current position of that row in the list being patched.
    int from = -1;
    /// Its target position.
    int to = -1;
    int count = 1;
};

/// How the walk marks a row.
enum Type
{
    NoMove = 0,
    Insert = 1,
    Remove = 2,
    Move = 3
};
} // namespace QSAlgoTypes
