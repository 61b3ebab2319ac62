/* Sections of a Cortex-M image: vector table first in flash, initialised data copied
 * from flash by the start-up code, a reserved block at the start of RAM that start-up
 * leaves untouched (the shared parameter buffer), and the stack at the top of RAM. */
ENTRY(Reset_Handler)

SECTIONS
{
  .isr_vector ORIGIN(FLASH) :
  {
    KEEP(*(.isr_vector))
  } > FLASH

  .text :
  {
    *(.text .text.*)
    *(.rodata .rodata.*)
    KEEP(*(.init))
    KEEP(*(.fini))
    . = ALIGN(4);
  } > FLASH

  .ARM.exidx :
  {
    *(.ARM.exidx* .gnu.linkonce.armexidx.*)
  } > FLASH

  /* Static constructors are not allowed: everything is constant-initialised. */
  .init_array :
  {
    KEEP(*(.preinit_array*))
    KEEP(*(.init_array*))
  } > FLASH
  ASSERT(SIZEOF(.init_array) == 0, "static constructors found: .init_array must be empty")

  .noinit ORIGIN(RAM) (NOLOAD) :
  {
    __noinit_start__ = ABSOLUTE(.);
    KEEP(*(.shared_params))
    . = __ram_reserved_size;
    __noinit_end__ = ABSOLUTE(.);
  } > RAM

  .data : ALIGN(4)
  {
    __data_start__ = .;
    *(.data .data.*)
    . = ALIGN(4);
    __data_end__ = .;
  } > RAM AT > FLASH
  __data_load__ = LOADADDR(.data);

  .bss (NOLOAD) : ALIGN(4)
  {
    __bss_start__ = .;
    *(.bss .bss.* COMMON)
    . = ALIGN(4);
    __bss_end__ = .;
  } > RAM

  __stack_top__ = ORIGIN(RAM) + LENGTH(RAM);
  __flash_end__ = LOADADDR(.data) + SIZEOF(.data);
  ASSERT(__flash_end__ <= ORIGIN(FLASH) + LENGTH(FLASH), "image does not fit its flash region")

  /DISCARD/ : { *(.ARM.attributes) }
}
