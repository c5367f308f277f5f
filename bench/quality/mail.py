"""Makes the evaluation's mail: replies that quote at two or three levels, from the prose corpus.

Each message is built as blocks (headers, greeting, attributions, paragraphs at a quoting depth,
signature), then wrapped as one kind of mail program does it:
  mail-par     `par wW s0`, which finds the quotation prefix itself and keeps it on every line;
  mail-fmt     `fmt -w W -p PREFIX`, block by block;
  mail-quote   each writer wrapped at W with `fmt`, and each reply only put `> ` in front of the
               lines it quoted, so that quoted lines run past the width;
  mail-flowed  format=flowed (RFC 3676): a soft break is a line that ends in a space, quoted
               lines begin with `>` marks and no space.
The truth is each paragraph on one line with its prefix once.
"""

import os
import subprocess
import textwrap

KINDS = ["mail-par", "mail-fmt", "mail-quote", "mail-flowed"]

NAMES = {"en": ["Anna Smith", "John Miller", "Peter Brown", "Mary Jones", "David Clark"],
         "ru": ["Анна Смирнова", "Иван Петров", "Пётр Соколов", "Мария Кузнецова",
                "Дмитрий Орлов"]}
GREETING = {"en": "Hello {name},", "ru": "Здравствуйте, {name}!"}
WROTE = {"en": "On {day} March 2023 at 1{hour}:{minute}, {name} wrote:",
         "ru": "{day} марта 2023 г. в 1{hour}:{minute} {name} пишет:"}
THANKS = {"en": "Best regards,", "ru": "С уважением,"}
SUBJECT = {"en": "Subject: Re: Re: the question of the week",
           "ru": "Subject: Re: Re: вопрос недели"}
ENV = {"LC_ALL": "C", "PATH": os.environ.get("PATH", "/usr/bin:/bin")}


def prefix_of(kind, depth):
    """The quotation prefix of a line at `depth`, as the kind of mail writes it."""
    if kind == "mail-flowed":
        return ">" * depth
    return "> " * depth


def vacant(kind, depth):
    """A quoted empty line at `depth`."""
    return prefix_of(kind, depth).rstrip()


def message(rng, lang, paragraphs, shorts, levels):
    """The blocks of one reply: (depth, role, text), role one of header, line, para, blank."""
    names = rng.sample(NAMES[lang], levels + 1)
    take = lambda: paragraphs.pop() if paragraphs else shorts.pop()  # noqa: E731
    blocks = []
    if rng.random() < 0.5:
        blocks += [(0, "header", f"From: {names[0]} <{names[0].split()[0].lower()}@example.org>"),
                   (0, "header", f"To: {names[1]} <list@example.org>"),
                   (0, "header", SUBJECT[lang]),
                   (0, "header", "Date: Tue, 14 Mar 2023 10:02:11 +0300"), (0, "blank", "")]
    blocks += [(0, "line", GREETING[lang].format(name=names[1].split()[0])), (0, "blank", "")]
    blocks += [(0, "para", take()), (0, "blank", "")]

    def wrote(depth, who):
        return (depth, "line", WROTE[lang].format(day=rng.randrange(10, 28), hour=rng.randrange(10),
                                                   minute=rng.randrange(10, 60), name=who))

    def quoted(depth):
        out = [wrote(depth - 1, names[depth])]
        for count in range(rng.randrange(1, 3)):
            if count:
                out.append((depth, "blank", ""))
            out.append((depth, "para", take()))
        if depth < levels:
            out.append((depth, "blank", ""))
            out += quoted(depth + 1)
            if rng.random() < 0.6:
                out += [(depth, "blank", ""), (depth, "para", take())]
        return out

    blocks += quoted(1)
    blocks += [(0, "blank", ""), (0, "para", take())]
    if rng.random() < 0.6:
        blocks += [(0, "blank", ""), (0, "para", shorts.pop())]
    blocks += [(0, "blank", ""), (0, "line", THANKS[lang]), (0, "line", names[0]),
               (0, "line", "-- "), (0, "line", names[0] + " <" + names[0].split()[0].lower()
                                   + "@example.org>")]
    return blocks


def run(command, text):
    """Runs a wrapper over text in its single-byte form, so that it counts characters."""
    data = text.encode("cp1251")
    result = subprocess.run(command, input=data, stdout=subprocess.PIPE, check=True, env=ENV)
    return result.stdout.decode("cp1251").rstrip("\n").split("\n")


def presplit(prefix, text, words=8):
    """A paragraph as several lines with its prefix, for wrappers that find the prefix themselves
    from the lines it begins."""
    tokens = text.split(" ")
    chunks = [" ".join(tokens[i:i + words]) for i in range(0, len(tokens), words)]
    return [prefix + chunk for chunk in chunks]


def wrap_block(kind, depth, texts, width):
    """The lines of consecutive paragraphs at one depth, with vacant lines between them."""
    prefix = prefix_of(kind, depth)
    if kind == "mail-flowed":
        out = []
        for number, text in enumerate(texts):
            if number:
                out.append(vacant(kind, depth))
            lines = textwrap.wrap(text, width=max(20, width - len(prefix) - 1), break_on_hyphens=False,
                                  break_long_words=False)
            for at, line in enumerate(lines):
                if not depth and (line.startswith(("From ", ">", " "))):
                    line = " " + line  # space-stuffing
                out.append(prefix + line + (" " if at < len(lines) - 1 else ""))
        return out
    if kind == "mail-quote":
        out = []
        for number, text in enumerate(texts):
            if number:
                out.append(vacant(kind, depth))
            out += [prefix + line for line in run(["fmt", "-w", str(width)], text + "\n")]
        return out
    lines = []
    for number, text in enumerate(texts):
        if number:
            lines.append(vacant(kind, depth))
        # fmt takes a line that ends a sentence for a sentence's end and puts two spaces after
        # it; it is given each paragraph on one line, par the lines it reads the prefix from.
        lines += presplit(prefix, text) if kind == "mail-par" else [prefix + text]
    if kind == "mail-par":
        # s0: the lines par reads the prefix from may share their last character, which par
        # would otherwise take for a suffix.
        return run(["par", f"w{width}", "s0"], "\n".join(lines) + "\n")
    if not depth:
        return run(["fmt", "-w", str(width)], "\n".join(lines) + "\n")
    return run(["fmt", "-w", str(width), "-p", prefix], "\n".join(lines) + "\n")


def render(kind, blocks, width):
    """(input lines, truth lines) of a message."""
    wrapped, truth = [], []
    number = 0
    while number < len(blocks):
        depth, role, text = blocks[number]
        prefix = prefix_of(kind, depth)
        if role == "blank":
            line = vacant(kind, depth)
            wrapped.append(line)
            truth.append(line)
            number += 1
        elif role in ("header", "line"):
            line = text if role == "header" else prefix + text
            wrapped.append(line)
            truth.append(line)
            number += 1
        else:
            texts = []
            while number < len(blocks) and blocks[number][:2] == (depth, "para"):
                texts.append(blocks[number][2])
                number += 1
                if (number + 1 < len(blocks) and blocks[number][:2] == (depth, "blank")
                        and blocks[number + 1][:2] == (depth, "para")):
                    number += 1  # the vacant line between two paragraphs of the block
                else:
                    break
            lines = wrap_block(kind, depth, texts, width)
            wrapped += lines
            for at, text in enumerate(texts):
                if at:
                    truth.append(vacant(kind, depth))
                truth.append(prefix + text)
            if "".join("".join(lines).split()).replace(">", "") != \
                    "".join("".join(prefix + t for t in texts).split()).replace(">", ""):
                raise SystemExit(f"mail.py: {kind} changed the text of a quoted paragraph")
    return wrapped, truth


def make(rng, lang, kind, width, paragraphs, shorts):
    """(input lines, truth lines) of one message of `kind` wrapped at `width`."""
    levels = rng.choice([2, 3])
    blocks = message(rng, lang, paragraphs, shorts, levels)
    return render(kind, blocks, width)
