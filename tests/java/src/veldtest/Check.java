package veldtest;

import java.util.Objects;

/** A small check library for the Java suite: counts checks, reports failures, sets the exit status. */
final class Check {
    private static int checks;
    private static int failures;

    private Check() {}

    static void eq(Object actual, Object expected, String what) {
        ++checks;
        if (!Objects.equals(actual, expected)) {
            ++failures;
            System.out.println("CHECK FAILED: " + what + ": expected " + expected + ", got " + actual);
        }
    }

    static void ok(boolean condition, String what) {
        eq(condition, true, what);
    }

    /** Prints the summary and exits: 0 when every check passed. */
    static void finish(String suite) {
        System.out.println(suite + ": " + checks + " checks, " + failures + " failed");
        System.out.flush();
        System.exit(failures == 0 && checks > 0 ? 0 : 1);
    }
}
