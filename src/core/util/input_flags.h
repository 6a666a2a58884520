#pragma once

// The two flags that hold keys off in the screen that has the keyboard: "keyboard blocked" from a
// judged key to the next sub-task (or while a screen moves on by itself), and "evaluation running"
// while a key is judged and its feedback plays. One screen has the keyboard at a time, so they are
// session-wide. A controller sets them through its own Holder; a holder that goes clears what it
// set and still holds, so no lesson leaves the keys blocked for the next one. Anybody may clear them.
class InputFlags {
public:
    static bool isKeyboardBlocked() { return blockedBy_ != nullptr; }
    static bool isEvaluationRunning() { return evaluationBy_ != nullptr; }

    static void unblockKeyboard() { blockedBy_ = nullptr; }
    static void endEvaluation() { evaluationBy_ = nullptr; }
    // Both cleared: the start of a session, and tests.
    static void reset()
    {
        unblockKeyboard();
        endEvaluation();
    }

    class Holder {
    public:
        Holder() = default;
        ~Holder() { release(); }
        Holder(const Holder&) = delete;
        Holder& operator=(const Holder&) = delete;

        void blockKeyboard() { blockedBy_ = this; }
        void startEvaluation() { evaluationBy_ = this; }
        // The screen is going: what it still holds is given up now, not when it is destroyed.
        void release()
        {
            if (blockedBy_ == this)
                unblockKeyboard();
            if (evaluationBy_ == this)
                endEvaluation();
        }
        // For the holder's own reads.
        bool holdsKeyboard() const { return blockedBy_ == this; }
    };

private:
    static inline const Holder* blockedBy_ = nullptr;
    static inline const Holder* evaluationBy_ = nullptr;
};
