/* The stack grows down from the end of RAM; keep its 2 KB free of data. */
ASSERT(__stack_top__ - __bss_end__ >= 2048, "less than 2 KB of RAM left for the stack")
