#!/usr/bin/python3
"""Reads messages as they go on the wire with Python's email package in strict mode
(RFC 5322 headers, RFC 2047 words), for the mail tests.

Usage: check_headers.py FILE...
Prints one JSON object a line for each file: "problems" (every defect the parser found,
a header line longer than 78 characters or not ASCII, a Date not in the form
"ddd, d MMM yyyy HH:MM:SS +hhmm"), "date_offset" (the Date's offset from UTC in minutes),
"from_name", "from_address", "to" and "subject" as a reader gets them. A name of RFC 2047
words is read by RFC 2047 (the blanks between two words are no part of it), where the
parser of names keeps them.
"""
import email
import email.header
import email.policy
import json
import re
import sys

DATE = re.compile(r"^(Mon|Tue|Wed|Thu|Fri|Sat|Sun), \d{1,2} "
                  r"(Jan|Feb|Mar|Apr|May|Jun|Jul|Aug|Sep|Oct|Nov|Dec) \d{4} "
                  r"\d\d:\d\d:\d\d [+-]\d{4}$")


def check(path):
    raw = open(path, "rb").read()
    out = {"problems": []}
    problems = out["problems"]
    head = raw.split(b"\r\n\r\n", 1)[0]
    for line in head.split(b"\r\n"):
        if len(line) > 78:
            problems.append("line of %d characters: %r" % (len(line), line[:40]))
        if any(b > 126 or (b < 32 and b != 9) for b in line):
            problems.append("not ASCII: %r" % line[:40])
    try:
        msg = email.message_from_bytes(raw, policy=email.policy.strict)
    except Exception as e:  # a defect of the message itself
        problems.append("message: %s" % e)
        print(json.dumps(out))
        return
    for name, value in msg.items():
        try:
            defects = list(value.defects)
        except Exception as e:
            defects = [e]
        for d in defects:
            problems.append("%s: %s" % (name, d.__class__.__name__))
    date = msg["Date"]
    if date is None or not DATE.match(" ".join(str(date).split())):
        problems.append("Date: %r" % (str(date) if date is not None else None))
    elif date.datetime is None or date.datetime.utcoffset() is None:
        problems.append("Date without a time zone: %r" % str(date))
    else:
        out["date_offset"] = int(date.datetime.utcoffset().total_seconds() // 60)
    sender = msg["From"]
    if sender is not None and len(sender.addresses) == 1:
        out["from_name"] = sender.addresses[0].display_name
        out["from_address"] = sender.addresses[0].addr_spec
        raw_from = "".join(dict(msg.raw_items())["From"].splitlines())
        raw_name = raw_from[:raw_from.rindex("<")] if "<" in raw_from else ""
        if "=?" in raw_name:
            words = email.header.decode_header(raw_name.strip())
            out["from_name"] = str(email.header.make_header(words))
    else:
        problems.append("From: not one address")
    to = msg["To"]
    if to is not None and len(to.addresses) == 1:
        out["to"] = to.addresses[0].addr_spec
    else:
        problems.append("To: not one address")
    out["subject"] = str(msg["Subject"])
    print(json.dumps(out, ensure_ascii=False))


for path in sys.argv[1:]:
    check(path)
