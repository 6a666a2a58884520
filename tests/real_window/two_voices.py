#!/usr/bin/python3
"""Who said what, when the program and a screen reader speak through one speech-dispatcher.

  two_voices.py split APP_STAMPED HEARD_TIMED
      Prints one line per heard utterance, "start|program or orca|seconds from the program's
      asking to the start|text": the program's when it asked for that text before it began (the
      program's log, each line stamped with when it was seen), the screen reader's otherwise.

  two_voices.py judge HEARD_BY_CLIENT FROM TO KIND [--key=KEY ...] [--once=TEXT ...]
      Prints each fault of the utterances that began between the two times (epoch seconds) and
      exits 1 when there is one. KIND "self" is a screen that speaks for itself: the screen reader
      may say nothing there but its echo of a key pressed (--key). On every screen the screen
      reader says no role without a name, and no line is heard from both voices (the same words
      within a few seconds; not the screen reader's echo of a key pressed). Each --once text (a title, a message, a choice) is heard exactly once,
      from either voice.

  two_voices.py cut HEARD_BY_CLIENT HEARD FROM TO [--speaks-for-itself=REGEX] [--key=KEY ...]
      Prints each utterance of the screen reader that began between the two times and was cut off
      by the program's speech, and exits 1 when there is one: it was not said to its end (HEARD, the
      voice's file of what it said whole, lacks it), and what began next was the program's, asked
      for while the screen reader's was being said and begun at once. (The screen reader cutting
      itself off by its next utterance is its own way, and the program's utterance that waited
      behind the one cut off then begins in its turn, late.) The program's utterances that match
      the expression are of a screen that speaks for itself, which speaks first and may. The
      screen reader's echo of a key that another key followed (--key, in the order pressed) is
      stopped by the screen reader itself at that key, however late its next echo comes.
"""

import argparse
import re
import sys
import unicodedata

# The same line from both voices within this many seconds is heard twice.
BOTH_VOICES_WITHIN = 3.0
# What the screen reader says of a control that has no name: nothing the learner can use.
NAMELESS_ROLES = {"layered pane", "frame", "panel", "filler", "unknown", "redundant object"}
# The screen reader's names of the keys whose xdotool names differ, and of the characters typed.
KEY_NAMES = {
    "return": {"return", "enter"},
    "escape": {"escape", "esc"},
    "backspace": {"backspace"},
    "control_l": {"left control", "control"},
    "shift_l": {"left shift", "shift"},
    " ": {"space"},
    "@": {"at"},
    ".": {"dot", "period"},
    "-": {"dash", "minus"},
    "_": {"underline", "underscore"},
    "'": {"apostrophe"},
}


def heard_lines(path):
    """(start, language, text) of each utterance of the timed file; a text may hold line breaks."""
    stamp = re.compile(r"^(\d+\.\d+)\|([^|]*)\|(.*)$")
    utterances = []
    with open(path, encoding="utf-8", errors="replace") as timed:
        for line in timed:
            line = line.rstrip("\n")
            found = stamp.match(line)
            if found:
                utterances.append([float(found.group(1)), found.group(2), found.group(3)])
            elif utterances:
                utterances[-1][2] += "\n" + line
    return utterances


def split(app_stamped, heard_timed):
    asked = []  # [time, text, when that run of the program was ended]
    with open(app_stamped, encoding="utf-8", errors="replace") as log:
        for line in log:
            at, _, rest = line.rstrip("\n").partition(" ")
            if rest.startswith("utterance say ") and rest.count(" ") >= 3:
                asked.append([float(at), rest.split(" ", 3)[3], float("inf")])
            elif rest.startswith("Asked to terminate"):
                # What a program that has been ended asked for and had not begun is never said: the
                # same text from the next start is not its, however late.
                for a in asked:
                    a[2] = min(a[2], float(at))
    # The log's watcher sees a line a moment after the program wrote it, and the lines it reads at
    # once share one time. The program's speech is heard in the order it asked for it: a request
    # before the last one heard, or that one, is not heard again (it was stopped or overtaken).
    seen_late, last = 0.2, -1
    for start, _, text in heard_lines(heard_timed):
        first_line = text.split("\n", 1)[0]
        mine = [i for i, a in enumerate(asked)
                if i > last and a[1] == first_line and a[0] <= start + seen_late
                and start <= a[2] + seen_late]
        shown = text.replace("\n", " ")
        if mine:
            last = mine[0]
            print(f"{start}|program|{max(0.0, start - asked[last][0]):.3f}|{shown}")
        else:
            print(f"{start}|orca|0|{shown}")


def words(text):
    """The text's words, lower case, without punctuation or symbols: what a listener tells apart."""
    kept = "".join(" " if unicodedata.category(c)[0] in "PSZ" else c for c in text.lower())
    return kept.split()


def holds(longer, shorter):
    """Whether the words of the shorter text stand together in the longer one."""
    n = len(shorter)
    return n > 0 and any(longer[i:i + n] == shorter for i in range(len(longer) - n + 1))


def same_line(a, b):
    """Whether two utterances say the same line: the same words, or the one's words inside the
    other's when they are enough to be a line of their own (not a lone digit or letter)."""
    wa, wb = words(a), words(b)
    if not wa or not wb:
        return False
    if wa == wb:
        return True
    shorter, longer = (wa, wb) if len(" ".join(wa)) <= len(" ".join(wb)) else (wb, wa)
    enough = len(shorter) >= 2 or len(shorter[0]) >= 4
    return enough and holds(longer, shorter)


def key_echoes(keys):
    """What a screen reader may say for the keys pressed (xdotool's names, "shift+Tab" for two held
    together) and for each character of a text typed ("text:" and the text)."""
    said = {"shift", "left shift"}  # a Shift held around a key or for a capital letter
    for key in keys:
        if key.startswith("text:"):
            parts = list(key[len("text:"):].lower())
        elif key.startswith("--"):
            continue  # an option of xdotool's
        else:
            parts = key.lower().split("+")
        for part in parts:
            said |= KEY_NAMES.get(part, {part})
    return said


def judge(heard_by_client, since, until, kind, keys, once):
    heard = []
    with open(heard_by_client, encoding="utf-8", errors="replace") as split_file:
        for line in split_file:
            start, client, _, text = line.rstrip("\n").split("|", 3)
            if since < float(start) <= until:
                heard.append((float(start), client, text))
    faults = []
    echoes = key_echoes(keys)
    for start, client, text in heard:
        if client != "orca":
            continue
        said = " ".join(words(text))
        if said in NAMELESS_ROLES:
            faults.append(f'the screen reader said a role without a name: "{text}"')
        elif kind == "self" and said not in echoes:
            faults.append(f'the screen reader spoke on a screen that speaks for itself: "{text}"')
    for start, client, text in heard:
        if client != "program":
            continue
        for other_start, other, other_text in heard:
            # The screen reader's echo of a key is its answer to the key, not a reading of the line
            # (the help keys say "F1" as F1 is pressed).
            echo = " ".join(words(other_text)) in echoes
            if other == "orca" and not echo and abs(other_start - start) <= BOTH_VOICES_WITHIN \
                    and same_line(text, other_text):
                faults.append(f'heard from both voices: "{text}" (the program) and "{other_text}" (the screen reader)')
    for line in once:
        wanted = words(line)
        hearing = [f"{client}: {text}" for _, client, text in heard if holds(words(text), wanted)]
        if not hearing:
            faults.append(f'heard by neither voice: "{line}"')
        elif len(hearing) > 1:
            faults.append(f'heard {len(hearing)} times: "{line}" ({"; ".join(hearing)})')
    for fault in faults:
        print(fault)
    return 1 if faults else 0


def whole_lines(path):
    """The texts the voice said to their end, in order ("language|text"; a text may hold line breaks)."""
    texts = []
    with open(path, encoding="utf-8", errors="replace") as heard:
        for line in heard:
            line = line.rstrip("\n")
            language, bar, text = line.partition("|")
            if bar and re.fullmatch(r"[a-z]{2}(-[A-Za-z]+)?", language):
                texts.append(text)
            elif texts:
                texts[-1] += " " + line
    return texts


# An utterance of the program that began this soon after it was asked for did not wait its turn.
AT_ONCE = 0.25


def cut(heard_by_client, heard, since, until, speaks_for_itself=None, keys=()):
    # A screen reader stops its echo of a key at the next key: the echoes of all but the last.
    followed = key_echoes(keys[:-1]) - key_echoes([]) if len(keys) > 1 else set()
    utterances = []
    with open(heard_by_client, encoding="utf-8", errors="replace") as split_file:
        for line in split_file:
            start, client, delay, text = line.rstrip("\n").split("|", 3)
            utterances.append((float(start), client, text, float(delay)))
    whole = whole_lines(heard)
    # The voice says one utterance at a time: those said whole end in the order they began.
    said_whole, next_whole = [], 0
    for _, _, text, _ in utterances:
        if next_whole < len(whole) and whole[next_whole] == text:
            said_whole.append(True)
            next_whole += 1
        else:
            said_whole.append(False)
    faults = []
    for i, (start, client, text, _) in enumerate(utterances[:-1]):
        next_start, next_client, next_text, next_delay = utterances[i + 1]
        asked = next_start - next_delay
        first = speaks_for_itself is not None and re.search(speaks_for_itself, next_text)
        own = text.strip().lower() in followed
        if client == "orca" and since < start <= until and not said_whole[i] and next_client == "program" \
                and asked > start and next_delay <= AT_ONCE and not first and not own:
            faults.append(f'the program cut the screen reader off: "{text}" by "{next_text}"')
    for fault in faults:
        print(fault)
    return 1 if faults else 0


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    commands = parser.add_subparsers(dest="command", required=True)
    splitting = commands.add_parser("split")
    splitting.add_argument("app_stamped")
    splitting.add_argument("heard_timed")
    judging = commands.add_parser("judge")
    judging.add_argument("heard_by_client")
    judging.add_argument("since", type=float)
    judging.add_argument("until", type=float)
    judging.add_argument("kind", choices=["self", "read"])
    judging.add_argument("--key", action="append", default=[], dest="keys")
    judging.add_argument("--once", action="append", default=[])
    cutting = commands.add_parser("cut")
    cutting.add_argument("heard_by_client")
    cutting.add_argument("heard")
    cutting.add_argument("since", type=float)
    cutting.add_argument("until", type=float)
    cutting.add_argument("--speaks-for-itself")
    cutting.add_argument("--key", action="append", default=[], dest="keys")
    arguments = parser.parse_args()
    if arguments.command == "split":
        split(arguments.app_stamped, arguments.heard_timed)
        return 0
    if arguments.command == "cut":
        return cut(arguments.heard_by_client, arguments.heard, arguments.since, arguments.until,
                   arguments.speaks_for_itself, arguments.keys)
    return judge(arguments.heard_by_client, arguments.since, arguments.until, arguments.kind,
                 arguments.keys, arguments.once)


if __name__ == "__main__":
    sys.exit(main())
