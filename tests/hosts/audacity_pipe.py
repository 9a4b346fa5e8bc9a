#!/usr/bin/env python3
"""Sends scripting commands to a running Audacity through mod-script-pipe and prints the replies.

Usage: audacity_pipe.py 'Command: Key=Value' ...   (one reply per command, each ending in the
"BatchCommand finished: OK|Failed!" line Audacity writes). Exits 1 when a command failed or the
pipe did not open within the deadline (Audacity creates it a few seconds after start-up)."""
import os
import sys
import time

UID = os.getuid()
TO_PIPE = f"/tmp/audacity_script_pipe.to.{UID}"
FROM_PIPE = f"/tmp/audacity_script_pipe.from.{UID}"


def open_pipes(deadline_s):
    deadline = time.monotonic() + deadline_s
    while time.monotonic() < deadline:
        if os.path.exists(TO_PIPE) and os.path.exists(FROM_PIPE):
            try:
                to_pipe = open(TO_PIPE, "w")
                from_pipe = open(FROM_PIPE, "r")
                return to_pipe, from_pipe
            except OSError:
                pass
        time.sleep(0.2)
    return None, None


def send(to_pipe, from_pipe, command):
    to_pipe.write(command + "\n")
    to_pipe.flush()
    lines = []
    while True:
        line = from_pipe.readline()
        if line == "":
            raise RuntimeError("Audacity closed the pipe")
        lines.append(line)
        if line.startswith("BatchCommand finished:"):
            # The reply ends with an empty line after the status.
            from_pipe.readline()
            return "".join(lines), line.strip().endswith("OK")


def main():
    deadline_s = float(os.environ.get("AUDACITY_PIPE_DEADLINE", "60"))
    to_pipe, from_pipe = open_pipes(deadline_s)
    if to_pipe is None:
        print("audacity_pipe: the scripting pipe did not open", file=sys.stderr)
        return 1
    ok_all = True
    for command in sys.argv[1:]:
        # Audacity's pipe thread closes and reopens its ends after each client; a client that
        # opens them in between reads an end-of-file at once. Then it opens them again.
        for attempt in range(5):
            try:
                reply, ok = send(to_pipe, from_pipe, command)
                break
            except (RuntimeError, BrokenPipeError):
                for pipe in (to_pipe, from_pipe):
                    try:
                        pipe.close()
                    except OSError:
                        pass
                time.sleep(0.5)
                to_pipe, from_pipe = open_pipes(deadline_s)
                if to_pipe is None:
                    print("audacity_pipe: the scripting pipe did not open again", file=sys.stderr)
                    return 1
        else:
            print("audacity_pipe: no reply to " + command, file=sys.stderr)
            return 1
        sys.stdout.write(reply)
        ok_all = ok_all and ok
    return 0 if ok_all else 1


if __name__ == "__main__":
    sys.exit(main())
