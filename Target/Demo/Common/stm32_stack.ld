/* The stack grows down from the end of RAM; keep 1 KB of it free of data. */
ASSERT(__stack_top__ - __bss_end__ >= 1024, "less than 1 KB of RAM left for the stack")
