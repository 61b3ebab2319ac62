/* FAT12/16/32 file system: one volume, 512-byte sectors, long file names in code page 437,
 * fixed static memory. Every value read from the medium (boot sector fields, FAT entries,
 * directory entries) is checked before it selects a sector or a buffer offset, so a
 * damaged volume gives an error code and never a read or write outside a buffer. */
#include "ff.h"

#include <string.h>

#include "diskio.h"
#include "kvr_byte_order.h"

namespace {

constexpr UINT  SS = _MAX_SS;
constexpr UINT  SZDIRE = 32;             /* bytes per directory entry */
constexpr DWORD MAX_DIR = 0x200000;      /* largest directory: 65536 entries */
constexpr DWORD NO_SECT = 0xFFFFFFFF;
constexpr DWORD DISK_FAIL = 0xFFFFFFFF;  /* FAT access result: disk error */
constexpr DWORD BAD_CHAIN = 1;           /* FAT access result: invalid cluster */
constexpr DWORD MAX_FAT12 = 4085;        /* cluster count limits of the FAT types */
constexpr DWORD MAX_FAT16 = 65525;
constexpr DWORD MAX_FAT32 = 0x0FFFFFF5;
constexpr UINT  MAX_LFN_ENTRIES = 20;    /* 20 * 13 characters cover 255 */
constexpr UINT  MAX_NUMTAIL = 999;       /* "~1" to "~999" for short names */

/* Directory entry fields */
constexpr UINT DIR_Attr = 11;
constexpr UINT DIR_NTres = 12;
constexpr UINT DIR_CrtTime = 14;
constexpr UINT DIR_LstAccDate = 18;
constexpr UINT DIR_FstClusHI = 20;
constexpr UINT DIR_WrtTime = 22;
constexpr UINT DIR_WrtDate = 24;
constexpr UINT DIR_FstClusLO = 26;
constexpr UINT DIR_FileSize = 28;
constexpr UINT LDIR_Chksum = 13;
constexpr UINT LDIR_Type = 12;
constexpr BYTE LLEF = 0x40;              /* last long-name entry flag */
constexpr BYTE DDEM = 0xE5;              /* deleted entry mark */
constexpr BYTE RDDEM = 0x05;             /* 0xE5 as a first name character */
constexpr BYTE AM_VOL = 0x08;
constexpr BYTE AM_LFN = 0x0F;
constexpr BYTE AM_MASK = 0x3F;
constexpr BYTE NT_LOWER_BODY = 0x08;
constexpr BYTE NT_LOWER_EXT = 0x10;

/* Boot sector fields */
constexpr UINT BPB_BytsPerSec = 11;
constexpr UINT BPB_SecPerClus = 13;
constexpr UINT BPB_RsvdSecCnt = 14;
constexpr UINT BPB_NumFATs = 16;
constexpr UINT BPB_RootEntCnt = 17;
constexpr UINT BPB_TotSec16 = 19;
constexpr UINT BPB_FATSz16 = 22;
constexpr UINT BPB_TotSec32 = 32;
constexpr UINT BPB_FATSz32 = 36;
constexpr UINT BPB_FSVer32 = 42;
constexpr UINT BPB_RootClus32 = 44;
constexpr UINT BPB_FSInfo32 = 48;
constexpr UINT BS_FilSysType = 54;
constexpr UINT BS_FilSysType32 = 82;
constexpr UINT BS_55AA = 510;
constexpr UINT MBR_Table = 446;
constexpr UINT SZ_PTE = 16;

/* FSInfo fields */
constexpr UINT FSI_LeadSig = 0;
constexpr UINT FSI_StrucSig = 484;
constexpr UINT FSI_Free_Count = 488;
constexpr UINT FSI_Nxt_Free = 492;

/* FIL.flag state bits above the access mode */
constexpr BYTE FA_SEEKEND = 0x20;
constexpr BYTE FA_MODIFIED = 0x40;
constexpr BYTE FA_DIRTY = 0x80;

/* Fixed time stamp of written entries (no real-time clock on the boards). */
constexpr DWORD FIXED_FATTIME = ((DWORD)(_NORTC_YEAR - 1980) << 25) | ((DWORD)_NORTC_MON << 21) |
                                ((DWORD)_NORTC_MDAY << 16);

/* Offsets of the 13 name characters in a long-name entry. */
constexpr BYTE LfnOfs[13] = {1, 3, 5, 7, 9, 14, 16, 18, 20, 22, 24, 28, 30};

/* Unicode of the code page 437 characters 0x80 to 0xFF. */
constexpr WCHAR Cp437Upper[128] = {
  0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7,
  0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE, 0x00EC, 0x00C4, 0x00C5,
  0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9,
  0x00FF, 0x00D6, 0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192,
  0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA,
  0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB,
  0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556,
  0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510,
  0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F,
  0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567,
  0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B,
  0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580,
  0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4,
  0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6, 0x03B5, 0x2229,
  0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248,
  0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0};

FATFS *Volume;                 /* the registered volume of drive 0 */
WORD   MountId;
WCHAR  LfnBuf[_MAX_LFN + 1];   /* long name of the last entry read */

/* A position in a directory and what was found there. */
struct DirPos {
  FATFS  *fs;
  DWORD   sclust;    /* first cluster of the directory, 0 for the root */
  DWORD   dptr;      /* byte offset of the current entry */
  DWORD   clust;     /* cluster of the current entry, 0 in a FAT12/16 root */
  DWORD   sect;      /* sector of the current entry */
  DWORD   blk_ofs;   /* offset of the entry's first long-name entry */
  DWORD   hops;      /* clusters followed: a chain longer than the volume loops */
  bool    has_lfn;   /* LfnBuf holds the entry's long name */
  BYTE    attr;      /* of the entry found */
  DWORD   obj_clust;
  FSIZE_t obj_size;
};

/* A path component: code page characters, not terminated. */
struct Name {
  const TCHAR *p;
  UINT         len;
};

/* "." or "..": a directory's own entries, never a file's name. */
bool IsDotName(const TCHAR *p, UINT len)
{
  return (len == 1 && p[0] == '.') || (len == 2 && p[0] == '.' && p[1] == '.');
}

WORD  LdWord(const BYTE *p) { return (WORD)(p[0] | (p[1] << 8)); }
DWORD LdDword(const BYTE *p) { return LeGet32(p); }
void  StWord(BYTE *p, WORD v) { p[0] = (BYTE)v; p[1] = (BYTE)(v >> 8); }
void  StDword(BYTE *p, DWORD v) { LePut32(p, v); }

WCHAR ToUnicode(BYTE c) { return c < 0x80 ? (WCHAR)c : Cp437Upper[c - 0x80]; }

TCHAR FromUnicode(WCHAR w)
{
  if (w < 0x80) return (TCHAR)w;
  for (UINT i = 0; i < 128; ++i) {
    if (Cp437Upper[i] == w) return (TCHAR)(0x80 + i);
  }
  return '?';
}

/* Upper case of ASCII and Latin-1 letters, so that names compare without case also for the
 * accented letters of the code page (short names store them in upper case). */
WCHAR FoldCase(WCHAR w)
{
  if (w >= 'a' && w <= 'z') return (WCHAR)(w - 0x20);
  if (w >= 0xE0 && w <= 0xFE && w != 0xF7) return (WCHAR)(w - 0x20);
  if (w == 0xFF) return 0x178;
  return w;
}


/* ---- sector window (FAT and directory sectors) ---- */

/* Writes the window back when it changed; a FAT sector goes to every FAT copy. */
FRESULT SyncWindow(FATFS *fs)
{
  if (fs->wflag == 0) return FR_OK;
  DWORD sect = fs->winsect;
  if (disk_write(fs->drv, fs->win, sect, 1) != RES_OK) return FR_DISK_ERR;
  fs->wflag = 0;
  if (sect - fs->fatbase < fs->fsize) {
    for (BYTE n = 1; n < fs->n_fats; ++n) {
      sect += fs->fsize;
      if (disk_write(fs->drv, fs->win, sect, 1) != RES_OK) return FR_DISK_ERR;
    }
  }
  return FR_OK;
}

FRESULT MoveWindow(FATFS *fs, DWORD sect)
{
  if (sect == fs->winsect) return FR_OK;
  FRESULT res = SyncWindow(fs);
  if (res != FR_OK) return res;
  if (disk_read(fs->drv, fs->win, sect, 1) != RES_OK) {
    fs->winsect = NO_SECT;
    return FR_DISK_ERR;
  }
  fs->winsect = sect;
  return FR_OK;
}

/* Window, FSInfo (FAT32) and the disk's own cache. */
FRESULT SyncFs(FATFS *fs)
{
  FRESULT res = SyncWindow(fs);
  if (res != FR_OK) return res;
  if (fs->fs_type == FS_FAT32 && (fs->fsi_flag & 0x81) == 0x01) {
    res = MoveWindow(fs, fs->fsi_sect);
    if (res != FR_OK) return res;
    StDword(fs->win + FSI_Free_Count, fs->free_clst);
    StDword(fs->win + FSI_Nxt_Free, fs->last_clst);
    fs->wflag = 1;
    res = SyncWindow(fs);
    if (res != FR_OK) return res;
    fs->fsi_flag &= (BYTE)~0x01;
  }
  if (disk_ioctl(fs->drv, CTRL_SYNC, nullptr) != RES_OK) return FR_DISK_ERR;
  return FR_OK;
}

/* ---- FAT access ---- */

bool ValidCluster(const FATFS *fs, DWORD clst) { return clst >= 2 && clst < fs->n_fatent; }

DWORD ClusterToSector(const FATFS *fs, DWORD clst)
{
  if (!ValidCluster(fs, clst)) return 0;
  return fs->database + (clst - 2) * fs->csize;
}

/* The FAT entry of clst: the next cluster (>= n_fatent at the end of a chain), 0 for a
 * free cluster, BAD_CHAIN for an invalid cluster number or DISK_FAIL. */
DWORD GetFat(FATFS *fs, DWORD clst)
{
  if (!ValidCluster(fs, clst)) return BAD_CHAIN;
  switch (fs->fs_type) {
    case FS_FAT12: {
      UINT bc = clst + clst / 2;
      if (MoveWindow(fs, fs->fatbase + bc / SS) != FR_OK) return DISK_FAIL;
      UINT wc = fs->win[bc % SS];
      ++bc;
      if (MoveWindow(fs, fs->fatbase + bc / SS) != FR_OK) return DISK_FAIL;
      wc |= (UINT)fs->win[bc % SS] << 8;
      return (clst & 1) ? (wc >> 4) : (wc & 0xFFF);
    }
    case FS_FAT16:
      if (MoveWindow(fs, fs->fatbase + clst / (SS / 2)) != FR_OK) return DISK_FAIL;
      return LdWord(fs->win + (clst * 2) % SS);
    case FS_FAT32:
      if (MoveWindow(fs, fs->fatbase + clst / (SS / 4)) != FR_OK) return DISK_FAIL;
      return LdDword(fs->win + (clst * 4) % SS) & 0x0FFFFFFF;
    default:
      return BAD_CHAIN;
  }
}

FRESULT PutFat(FATFS *fs, DWORD clst, DWORD val)
{
  if (!ValidCluster(fs, clst)) return FR_INT_ERR;
  FRESULT res;
  switch (fs->fs_type) {
    case FS_FAT12: {
      UINT bc = clst + clst / 2;
      res = MoveWindow(fs, fs->fatbase + bc / SS);
      if (res != FR_OK) return res;
      BYTE *p = fs->win + bc % SS;
      *p = (clst & 1) ? (BYTE)((*p & 0x0F) | ((BYTE)val << 4)) : (BYTE)val;
      fs->wflag = 1;
      ++bc;
      res = MoveWindow(fs, fs->fatbase + bc / SS);
      if (res != FR_OK) return res;
      p = fs->win + bc % SS;
      *p = (clst & 1) ? (BYTE)(val >> 4) : (BYTE)((*p & 0xF0) | ((BYTE)(val >> 8) & 0x0F));
      fs->wflag = 1;
      return FR_OK;
    }
    case FS_FAT16:
      res = MoveWindow(fs, fs->fatbase + clst / (SS / 2));
      if (res != FR_OK) return res;
      StWord(fs->win + (clst * 2) % SS, (WORD)val);
      fs->wflag = 1;
      return FR_OK;
    case FS_FAT32: {
      res = MoveWindow(fs, fs->fatbase + clst / (SS / 4));
      if (res != FR_OK) return res;
      BYTE *p = fs->win + (clst * 4) % SS;
      StDword(p, (val & 0x0FFFFFFF) | (LdDword(p) & 0xF0000000));
      fs->wflag = 1;
      return FR_OK;
    }
    default:
      return FR_INT_ERR;
  }
}

void CountFreed(FATFS *fs)
{
  if (fs->free_clst < fs->n_fatent - 2) {
    ++fs->free_clst;
    fs->fsi_flag |= 0x01;
  }
}

/* Frees the chain that starts at clst. */
FRESULT RemoveChain(FATFS *fs, DWORD clst)
{
  if (!ValidCluster(fs, clst)) return FR_INT_ERR;
  /* A chain that loops runs into an entry freed in this pass (0) and stops there. */
  while (ValidCluster(fs, clst)) {
    DWORD nxt = GetFat(fs, clst);
    if (nxt == 0) break;
    if (nxt == BAD_CHAIN) return FR_INT_ERR;
    if (nxt == DISK_FAIL) return FR_DISK_ERR;
    FRESULT res = PutFat(fs, clst, 0);
    if (res != FR_OK) return res;
    CountFreed(fs);
    clst = nxt;
  }
  return FR_OK;
}

/* Appends a free cluster to the chain ending at clst (0: starts a new chain). Answers the
 * cluster that follows clst (an existing one if the chain goes on), 0 when the volume is
 * full, BAD_CHAIN or DISK_FAIL. */
DWORD CreateChain(FATFS *fs, DWORD clst)
{
  DWORD scl;
  if (clst == 0) {
    scl = fs->last_clst;
    if (!ValidCluster(fs, scl)) scl = 1;
  } else {
    DWORD cs = GetFat(fs, clst);
    if (cs < 2) return BAD_CHAIN;
    if (cs == DISK_FAIL) return cs;
    if (cs < fs->n_fatent) return cs;
    scl = clst;
  }
  if (fs->free_clst == 0) return 0;
  DWORD ncl = scl;
  for (;;) {
    ++ncl;
    if (ncl >= fs->n_fatent) {
      ncl = 2;
      if (ncl > scl) {
        fs->free_clst = 0;
        return 0;
      }
    }
    DWORD cs = GetFat(fs, ncl);
    if (cs == 0) break;
    if (cs == BAD_CHAIN || cs == DISK_FAIL) return cs;
    if (ncl == scl) {
      fs->free_clst = 0;   /* the whole FAT was scanned: later allocations answer at once */
      return 0;
    }
  }
  FRESULT res = PutFat(fs, ncl, 0x0FFFFFFF);
  if (res == FR_OK && clst != 0) res = PutFat(fs, clst, ncl);
  if (res != FR_OK) return res == FR_DISK_ERR ? DISK_FAIL : BAD_CHAIN;
  fs->last_clst = ncl;
  if (fs->free_clst <= fs->n_fatent - 2) --fs->free_clst;
  fs->fsi_flag |= 0x01;
  return ncl;
}

/* ---- volume ---- */

enum BootKind { BOOT_FAT, BOOT_OTHER, BOOT_NONE, BOOT_DISK_ERR };

BootKind CheckBootSector(FATFS *fs, DWORD sect)
{
  fs->wflag = 0;
  fs->winsect = NO_SECT;
  if (MoveWindow(fs, sect) != FR_OK) return BOOT_DISK_ERR;
  if (LdWord(fs->win + BS_55AA) != 0xAA55) return BOOT_NONE;
  const BYTE jmp = fs->win[0];
  if (jmp != 0xEB && jmp != 0xE9 && jmp != 0xE8) return BOOT_OTHER;
  if ((LdDword(fs->win + BS_FilSysType) & 0xFFFFFF) == 0x544146) return BOOT_FAT;   /* "FAT" */
  if ((LdDword(fs->win + BS_FilSysType32) & 0xFFFFFF) == 0x544146) return BOOT_FAT;
  return BOOT_OTHER;
}

/* Takes the geometry from the boot sector in the window, checking every field. */
FRESULT LoadVolume(FATFS *fs, DWORD bsect)
{
  const BYTE *b = fs->win;
  if (LdWord(b + BPB_BytsPerSec) != SS) return FR_NO_FILESYSTEM;
  DWORD fasize = LdWord(b + BPB_FATSz16);
  if (fasize == 0) fasize = LdDword(b + BPB_FATSz32);
  const BYTE n_fats = b[BPB_NumFATs];
  const UINT csize = b[BPB_SecPerClus];
  const UINT n_rootdir = LdWord(b + BPB_RootEntCnt);
  DWORD tsect = LdWord(b + BPB_TotSec16);
  if (tsect == 0) tsect = LdDword(b + BPB_TotSec32);
  const UINT nrsv = LdWord(b + BPB_RsvdSecCnt);
  if (fasize == 0 || (n_fats != 1 && n_fats != 2) || csize == 0 || (csize & (csize - 1)) != 0 ||
      n_rootdir % (SS / SZDIRE) != 0 || nrsv == 0) {
    return FR_NO_FILESYSTEM;
  }
  const uint64_t sysect = (uint64_t)nrsv + (uint64_t)fasize * n_fats + n_rootdir / (SS / SZDIRE);
  if ((uint64_t)tsect <= sysect || (uint64_t)bsect + tsect > 0xFFFFFFFFULL) return FR_NO_FILESYSTEM;
  const DWORD nclst = (DWORD)((tsect - sysect) / csize);
  if (nclst == 0 || nclst > MAX_FAT32) return FR_NO_FILESYSTEM;
  BYTE fmt = FS_FAT32;
  if (nclst < MAX_FAT16) fmt = FS_FAT16;
  if (nclst < MAX_FAT12) fmt = FS_FAT12;

  fs->n_fatent = nclst + 2;
  fs->volbase = bsect;
  fs->fatbase = bsect + nrsv;
  fs->database = bsect + (DWORD)sysect;
  fs->n_fats = n_fats;
  fs->fsize = fasize;
  fs->csize = (WORD)csize;
  fs->n_rootdir = (WORD)n_rootdir;
  uint64_t szbfat;
  if (fmt == FS_FAT32) {
    if (LdWord(b + BPB_FSVer32) != 0 || n_rootdir != 0) return FR_NO_FILESYSTEM;
    fs->dirbase = LdDword(b + BPB_RootClus32);
    if (!ValidCluster(fs, fs->dirbase)) return FR_NO_FILESYSTEM;
    szbfat = (uint64_t)fs->n_fatent * 4;
  } else {
    if (n_rootdir == 0) return FR_NO_FILESYSTEM;
    fs->dirbase = fs->fatbase + fasize * n_fats;
    szbfat = (fmt == FS_FAT16) ? (uint64_t)fs->n_fatent * 2 : ((uint64_t)fs->n_fatent * 3 + 1) / 2;
  }
  if (fasize < (szbfat + SS - 1) / SS) return FR_NO_FILESYSTEM;

  fs->free_clst = 0xFFFFFFFF;
  fs->last_clst = 0xFFFFFFFF;
  fs->fsi_flag = 0x80;
  if (fmt == FS_FAT32) {
    const UINT fsi = LdWord(b + BPB_FSInfo32);
    if (fsi >= 1 && fsi < nrsv) {
      fs->fsi_sect = bsect + fsi;
      if (MoveWindow(fs, fs->fsi_sect) != FR_OK) return FR_DISK_ERR;
      if (LdWord(fs->win + BS_55AA) == 0xAA55 && LdDword(fs->win + FSI_LeadSig) == 0x41615252 &&
          LdDword(fs->win + FSI_StrucSig) == 0x61417272) {
        fs->fsi_flag = 0;
        const DWORD fre = LdDword(fs->win + FSI_Free_Count);
        const DWORD nxt = LdDword(fs->win + FSI_Nxt_Free);
        /* A count of 0 may be stale: the first allocation scans the FAT to confirm it. */
        if (fre != 0 && fre <= nclst) fs->free_clst = fre;
        if (ValidCluster(fs, nxt)) fs->last_clst = nxt;
      }
    }
  }
  fs->fs_type = fmt;
  fs->id = ++MountId;
  return FR_OK;
}

/* Strips an optional "0:" from the path; another drive number is refused. */
FRESULT TakeDrive(const TCHAR **path)
{
  const TCHAR *p = *path;
  UINT i = 0;
  while (p[i] >= '0' && p[i] <= '9') ++i;
  if (p[i] != ':') return FR_OK;
  if (i != 1 || p[0] != '0') return FR_INVALID_DRIVE;
  *path = p + i + 1;
  return FR_OK;
}

/* The registered volume, mounted now if it is not (or the medium changed). */
FRESULT FindVolume(const TCHAR **path, FATFS **rfs, bool writing)
{
  FRESULT res = TakeDrive(path);
  if (res != FR_OK) return res;
  FATFS *fs = Volume;
  if (fs == nullptr) return FR_NOT_ENABLED;
  *rfs = fs;
  if (fs->fs_type != 0) {
    const DSTATUS st = disk_status(fs->drv);
    if ((st & STA_NOINIT) == 0) {
      if (writing && (st & STA_PROTECT) != 0) return FR_WRITE_PROTECTED;
      return FR_OK;
    }
  }
  fs->fs_type = 0;
  fs->drv = 0;
  const DSTATUS st = disk_initialize(fs->drv);
  if ((st & STA_NOINIT) != 0) return FR_NOT_READY;
  if (writing && (st & STA_PROTECT) != 0) return FR_WRITE_PROTECTED;

  /* A boot sector at sector 0, or else the first FAT volume of the partition table. */
  BootKind kind = CheckBootSector(fs, 0);
  if (kind == BOOT_DISK_ERR) return FR_DISK_ERR;
  if (kind == BOOT_FAT && LoadVolume(fs, 0) == FR_OK) return FR_OK;
  if (kind == BOOT_NONE) return FR_NO_FILESYSTEM;
  if (MoveWindow(fs, 0) != FR_OK) return FR_DISK_ERR;
  DWORD starts[4];
  for (UINT i = 0; i < 4; ++i) {
    const BYTE *pte = fs->win + MBR_Table + i * SZ_PTE;
    starts[i] = (pte[4] != 0) ? LdDword(pte + 8) : 0;
  }
  for (UINT i = 0; i < 4; ++i) {
    if (starts[i] == 0) continue;
    kind = CheckBootSector(fs, starts[i]);
    if (kind == BOOT_DISK_ERR) return FR_DISK_ERR;
    if (kind == BOOT_FAT && LoadVolume(fs, starts[i]) == FR_OK) return FR_OK;
  }
  fs->fs_type = 0;
  return FR_NO_FILESYSTEM;
}

FRESULT ValidateFile(const FIL *fp)
{
  if (fp == nullptr || fp->obj.fs == nullptr || fp->obj.fs->fs_type == 0 || fp->obj.id != fp->obj.fs->id ||
      (disk_status(fp->obj.fs->drv) & STA_NOINIT) != 0) {
    return FR_INVALID_OBJECT;
  }
  return FR_OK;
}

/* ---- directories ---- */

DWORD LoadCluster(const FATFS *fs, const BYTE *e)
{
  DWORD cl = LdWord(e + DIR_FstClusLO);
  if (fs->fs_type == FS_FAT32) cl |= (DWORD)LdWord(e + DIR_FstClusHI) << 16;
  return cl;
}

void StoreCluster(const FATFS *fs, BYTE *e, DWORD cl)
{
  StWord(e + DIR_FstClusLO, (WORD)cl);
  if (fs->fs_type == FS_FAT32) StWord(e + DIR_FstClusHI, (WORD)(cl >> 16));
}

BYTE *Entry(const DirPos *dp) { return dp->fs->win + dp->dptr % SS; }

/* Moves to the entry at byte offset ofs of the directory. */
FRESULT DirSeek(DirPos *dp, DWORD ofs)
{
  FATFS *fs = dp->fs;
  if (ofs >= MAX_DIR || ofs % SZDIRE != 0) return FR_INT_ERR;
  dp->dptr = ofs;
  DWORD clst = dp->sclust;
  if (clst == 0 && fs->fs_type == FS_FAT32) clst = fs->dirbase;
  if (clst == 0) {
    if (ofs / SZDIRE >= fs->n_rootdir) return FR_INT_ERR;
    dp->sect = fs->dirbase + ofs / SS;
  } else {
    const DWORD bcs = (DWORD)fs->csize * SS;
    dp->hops = 0;
    while (ofs >= bcs) {
      if (++dp->hops >= fs->n_fatent) return FR_INT_ERR;
      clst = GetFat(fs, clst);
      if (clst == DISK_FAIL) return FR_DISK_ERR;
      if (!ValidCluster(fs, clst)) return FR_INT_ERR;
      ofs -= bcs;
    }
    dp->sect = ClusterToSector(fs, clst);
    if (dp->sect == 0) return FR_INT_ERR;
    dp->sect += ofs / SS;
  }
  dp->clust = clst;
  return FR_OK;
}

/* Fills a fresh directory cluster with zeros through the window. */
FRESULT ZeroCluster(FATFS *fs, DWORD clst)
{
  FRESULT res = SyncWindow(fs);
  if (res != FR_OK) return res;
  const DWORD sect = ClusterToSector(fs, clst);
  if (sect == 0) return FR_INT_ERR;
  memset(fs->win, 0, SS);
  for (UINT n = 0; n < fs->csize; ++n) {
    fs->winsect = sect + n;
    fs->wflag = 1;
    res = SyncWindow(fs);
    if (res != FR_OK) {
      fs->winsect = NO_SECT;
      return res;
    }
  }
  return FR_OK;
}

/* Moves to the next entry; FR_NO_FILE at the end of the directory. With stretch a full
 * cluster directory grows by one zeroed cluster. */
FRESULT DirNext(DirPos *dp, bool stretch)
{
  FATFS *fs = dp->fs;
  const DWORD ofs = dp->dptr + SZDIRE;
  if (ofs >= MAX_DIR) return FR_NO_FILE;
  if (ofs % SS == 0) {
    ++dp->sect;
    if (dp->clust == 0) {
      if (ofs / SZDIRE >= fs->n_rootdir) return FR_NO_FILE;
    } else if ((ofs / SS) % fs->csize == 0) {
      if (++dp->hops >= fs->n_fatent) return FR_INT_ERR;
      DWORD clst = GetFat(fs, dp->clust);
      if (clst == DISK_FAIL) return FR_DISK_ERR;
      if (clst < 2) return FR_INT_ERR;
      if (clst >= fs->n_fatent) {
        if (!stretch) return FR_NO_FILE;
        clst = CreateChain(fs, dp->clust);
        if (clst == 0) return FR_DENIED;
        if (clst == BAD_CHAIN) return FR_INT_ERR;
        if (clst == DISK_FAIL) return FR_DISK_ERR;
        FRESULT res = ZeroCluster(fs, clst);
        if (res != FR_OK) return res;
      }
      dp->clust = clst;
      dp->sect = ClusterToSector(fs, clst);
    }
  }
  dp->dptr = ofs;
  return FR_OK;
}

BYTE SumSfn(const BYTE *sfn)
{
  BYTE sum = 0;
  for (UINT i = 0; i < 11; ++i) sum = (BYTE)(((sum & 1) ? 0x80 : 0) + (sum >> 1) + sfn[i]);
  return sum;
}

/* Takes the characters of one long-name entry into LfnBuf. */
bool PickLfn(const BYTE *e)
{
  UINT i = ((e[0] & 0x3F) - 1U) * 13U;
  WCHAR wc = 1;
  for (UINT s = 0; s < 13; ++s) {
    const WCHAR uc = LdWord(e + LfnOfs[s]);
    if (wc != 0) {
      /* The buffer holds _MAX_LFN characters and the terminator. */
      if (i > _MAX_LFN || (i == _MAX_LFN && uc != 0)) return false;
      LfnBuf[i++] = wc = uc;
    } else if (uc != 0xFFFF) {
      return false;
    }
  }
  if ((e[0] & LLEF) != 0 && wc != 0) {   /* a last entry filled to its end: no terminator yet */
    if (i > _MAX_LFN) return false;
    LfnBuf[i] = 0;
  }
  return true;
}

/* From the current position, moves to the next file or directory entry and takes its long
 * name when a complete, matching sequence of long-name entries precedes it. */
FRESULT DirRead(DirPos *dp)
{
  FATFS *fs = dp->fs;
  BYTE ord = 0xFF;
  BYTE sum = 0xFF;
  for (;;) {
    FRESULT res = MoveWindow(fs, dp->sect);
    if (res != FR_OK) return res;
    const BYTE *e = Entry(dp);
    BYTE c = e[0];
    if (c == 0) return FR_NO_FILE;
    const BYTE a = e[DIR_Attr] & AM_MASK;
    if (c == DDEM) {
      ord = 0xFF;
    } else if (a == AM_LFN) {
      if ((c & LLEF) != 0) {
        sum = e[LDIR_Chksum];
        c &= (BYTE)~LLEF;
        ord = c;
        dp->blk_ofs = dp->dptr;
      }
      ord = (c == ord && ord >= 1 && ord <= MAX_LFN_ENTRIES && sum == e[LDIR_Chksum] && e[LDIR_Type] == 0 &&
             PickLfn(e)) ? (BYTE)(ord - 1) : (BYTE)0xFF;
    } else if ((a & AM_VOL) != 0) {
      ord = 0xFF;
    } else {
      dp->has_lfn = (ord == 0 && sum == SumSfn(e));
      if (!dp->has_lfn) dp->blk_ofs = dp->dptr;
      dp->attr = a;
      dp->obj_clust = LoadCluster(fs, e);
      dp->obj_size = LdDword(e + DIR_FileSize);
      return FR_OK;
    }
    res = DirNext(dp, false);
    if (res != FR_OK) return res;
  }
}

/* "NAME.EXT" of a short-name entry; with nt the lower-case flags apply. */
UINT SfnText(const BYTE *e, TCHAR *out, bool nt)
{
  UINT n = 0;
  for (UINT i = 0; i < 11; ++i) {
    BYTE c = e[i];
    if (c == ' ') continue;
    if (i == 0 && c == RDDEM) c = DDEM;
    if (i == 8) out[n++] = '.';
    if (nt && c >= 'A' && c <= 'Z' && (e[DIR_NTres] & (i < 8 ? NT_LOWER_BODY : NT_LOWER_EXT)) != 0) c += 0x20;
    out[n++] = (TCHAR)c;
  }
  out[n] = 0;
  return n;
}

bool NameMatches(const DirPos *dp, const BYTE *e, Name nm)
{
  if (dp->has_lfn) {
    UINT i = 0;
    while (i < nm.len && LfnBuf[i] != 0 && FoldCase(LfnBuf[i]) == FoldCase(ToUnicode((BYTE)nm.p[i]))) ++i;
    if (i == nm.len && LfnBuf[i] == 0) return true;
  }
  TCHAR sfn[13];
  const UINT n = SfnText(e, sfn, false);
  if (n != nm.len) return false;
  for (UINT i = 0; i < n; ++i) {
    if (FoldCase(ToUnicode((BYTE)sfn[i])) != FoldCase(ToUnicode((BYTE)nm.p[i]))) return false;
  }
  return true;
}

/* Looks for the name in the directory dp->sclust; dp ends at the entry found. */
FRESULT DirFind(DirPos *dp, Name nm)
{
  FRESULT res = DirSeek(dp, 0);
  while (res == FR_OK) {
    res = DirRead(dp);
    if (res != FR_OK) break;
    if (NameMatches(dp, Entry(dp), nm)) return FR_OK;
    res = DirNext(dp, false);
  }
  return res;
}

bool IsSeparator(TCHAR c) { return c == '/' || c == '\\'; }

bool ValidNameChar(BYTE c) { return c >= 0x20 && c != 0x7F && strchr("\"*:<>?|", c) == nullptr; }

/* Splits the next component off *path, trimming trailing dots and spaces as Windows does. */
FRESULT NextComponent(const TCHAR **path, Name *nm, bool *last)
{
  const TCHAR *p = *path;
  UINT n = 0;
  while (p[n] != 0 && !IsSeparator(p[n])) {
    if (!ValidNameChar((BYTE)p[n])) return FR_INVALID_NAME;
    ++n;
  }
  const TCHAR *next = p + n;
  while (IsSeparator(*next)) ++next;
  *path = next;
  *last = (*next == 0);
  const bool dots = IsDotName(p, n);
  if (!dots) {
    while (n > 0 && (p[n - 1] == ' ' || p[n - 1] == '.')) --n;
  }
  if (n == 0 || n > _MAX_LFN) return FR_INVALID_NAME;
  nm->p = p;
  nm->len = n;
  return FR_OK;
}

/* Walks the path from the root. FR_OK: dp is at the object's entry. FR_NO_FILE: the last
 * component is missing; dp->sclust is its directory and *last_nm its name. */
FRESULT FollowPath(DirPos *dp, const TCHAR *path, Name *last_nm)
{
  while (IsSeparator(*path)) ++path;
  dp->sclust = 0;
  if (*path == 0) return FR_INVALID_NAME;
  for (;;) {
    Name nm;
    bool last;
    FRESULT res = NextComponent(&path, &nm, &last);
    if (res != FR_OK) return res;
    *last_nm = nm;
    res = DirFind(dp, nm);
    if (res == FR_NO_FILE) return last ? FR_NO_FILE : FR_NO_PATH;
    if (res != FR_OK || last) return res;
    if ((dp->attr & AM_DIR) == 0) return FR_NO_PATH;
    dp->sclust = dp->obj_clust;
  }
}

/* Whether an entry with this short name exists in the directory. */
FRESULT SfnExists(DirPos *dp, const BYTE *sfn)
{
  FRESULT res = DirSeek(dp, 0);
  while (res == FR_OK) {
    res = MoveWindow(dp->fs, dp->sect);
    if (res != FR_OK) break;
    const BYTE *e = Entry(dp);
    if (e[0] == 0) return FR_NO_FILE;
    if (e[0] != DDEM && (e[DIR_Attr] & AM_MASK) != AM_LFN && memcmp(e, sfn, 11) == 0) return FR_OK;
    res = DirNext(dp, false);
  }
  return res;
}

/* The short-name basis of a long name; lossy when characters were dropped or replaced. */
void MakeBasis(Name nm, BYTE *sfn, bool *lossy)
{
  memset(sfn, ' ', 11);
  *lossy = false;
  UINT si = 0;
  while (si < nm.len && (nm.p[si] == ' ' || nm.p[si] == '.')) ++si;
  if (si > 0) *lossy = true;
  UINT dot = nm.len;
  for (UINT i = nm.len; i > si; --i) {
    if (nm.p[i - 1] == '.') {
      dot = i - 1;
      break;
    }
  }
  UINT b = 0;
  for (UINT i = si; i < nm.len; ++i) {
    BYTE c = (BYTE)nm.p[i];
    if (i == dot) {
      b = 8;
      continue;
    }
    if (c == ' ' || (c == '.' && i < dot)) {
      *lossy = true;
      continue;
    }
    if (c >= 0x80 || strchr("+,;=[]", c) != nullptr) {
      c = '_';
      *lossy = true;
    } else if (c >= 'a' && c <= 'z') {
      c -= 0x20;
    }
    const UINT limit = (i < dot) ? 8 : 11;
    if (b < limit) {
      sfn[b++] = c;
    } else {
      *lossy = true;
    }
  }
  if (sfn[0] == ' ') {
    sfn[0] = '_';
    *lossy = true;
  }
}

/* The basis with the numeric tail "~n". */
void AddNumericTail(const BYTE *basis, BYTE *sfn, UINT n)
{
  TCHAR tail[8];
  UINT tl = 0;
  do {
    tail[7 - tl++] = (TCHAR)('0' + n % 10);
    n /= 10;
  } while (n != 0);
  tail[7 - tl++] = '~';
  memcpy(sfn, basis, 11);
  UINT body = 0;
  while (body < 8 && basis[body] != ' ') ++body;
  UINT keep = (body + tl > 8) ? 8 - tl : body;
  memcpy(sfn + keep, tail + 8 - tl, tl);
  for (UINT i = keep + tl; i < 8; ++i) sfn[i] = ' ';
}

/* Finds nent consecutive free entries; dp ends at the last of them. */
FRESULT DirAlloc(DirPos *dp, UINT nent)
{
  FRESULT res = DirSeek(dp, 0);
  UINT n = 0;
  while (res == FR_OK) {
    res = MoveWindow(dp->fs, dp->sect);
    if (res != FR_OK) break;
    const BYTE c = Entry(dp)[0];
    if (c == DDEM || c == 0) {
      if (++n == nent) return FR_OK;
    } else {
      n = 0;
    }
    res = DirNext(dp, true);
  }
  return res == FR_NO_FILE ? FR_DENIED : res;
}

/* Creates an entry for a new empty file named nm in the directory dp->sclust; dp ends at
 * its short-name entry. */
FRESULT DirRegister(DirPos *dp, Name nm)
{
  if (IsDotName(nm.p, nm.len)) return FR_INVALID_NAME;
  BYTE basis[11];
  bool lossy;
  MakeBasis(nm, basis, &lossy);
  TCHAR text[13];
  BYTE plain[32] = {};
  memcpy(plain, basis, 11);
  const UINT tl = SfnText(plain, text, false);
  const bool need_lfn = lossy || tl != nm.len || memcmp(text, nm.p, tl) != 0;

  BYTE sfn[11];
  memcpy(sfn, basis, 11);
  FRESULT res = lossy ? FR_OK : SfnExists(dp, sfn);
  if (res != FR_OK && res != FR_NO_FILE) return res;
  if (res == FR_OK) {
    UINT n = 1;
    for (; n <= MAX_NUMTAIL; ++n) {
      AddNumericTail(basis, sfn, n);
      res = SfnExists(dp, sfn);
      if (res == FR_NO_FILE) break;
      if (res != FR_OK) return res;
    }
    if (n > MAX_NUMTAIL) return FR_DENIED;
  }

  const UINT nlfn = need_lfn ? (nm.len + 12) / 13 : 0;
  res = DirAlloc(dp, nlfn + 1);
  if (res != FR_OK) return res;
  res = DirSeek(dp, dp->dptr - nlfn * SZDIRE);
  if (res != FR_OK) return res;
  FATFS *fs = dp->fs;
  const BYTE sum = SumSfn(sfn);
  for (UINT ord = nlfn; ord >= 1; --ord) {
    res = MoveWindow(fs, dp->sect);
    if (res != FR_OK) return res;
    BYTE *e = Entry(dp);
    memset(e, 0, SZDIRE);
    e[0] = (BYTE)(ord | (ord == nlfn ? LLEF : 0));
    e[DIR_Attr] = AM_LFN;
    e[LDIR_Chksum] = sum;
    UINT i = (ord - 1) * 13;
    for (UINT s = 0; s < 13; ++s, ++i) {
      const WCHAR wc = (i < nm.len) ? ToUnicode((BYTE)nm.p[i]) : (i == nm.len ? 0 : 0xFFFF);
      StWord(e + LfnOfs[s], wc);
    }
    fs->wflag = 1;
    res = DirNext(dp, false);
    if (res != FR_OK) return res == FR_NO_FILE ? FR_INT_ERR : res;
  }
  res = MoveWindow(fs, dp->sect);
  if (res != FR_OK) return res;
  BYTE *e = Entry(dp);
  memset(e, 0, SZDIRE);
  memcpy(e, sfn, 11);
  if (e[0] == DDEM) e[0] = RDDEM;
  e[DIR_Attr] = AM_ARC;
  StDword(e + DIR_CrtTime, FIXED_FATTIME);
  StWord(e + DIR_LstAccDate, (WORD)(FIXED_FATTIME >> 16));
  StDword(e + DIR_WrtTime, FIXED_FATTIME);
  fs->wflag = 1;
  dp->has_lfn = need_lfn;
  dp->blk_ofs = dp->dptr - nlfn * SZDIRE;
  dp->attr = AM_ARC;
  dp->obj_clust = 0;
  dp->obj_size = 0;
  return FR_OK;
}

/* Marks the entry dp is at, with its long-name entries, as deleted. */
FRESULT DirRemove(DirPos *dp)
{
  const DWORD last = dp->dptr;
  FRESULT res = DirSeek(dp, dp->blk_ofs);
  while (res == FR_OK) {
    res = MoveWindow(dp->fs, dp->sect);
    if (res != FR_OK) break;
    Entry(dp)[0] = DDEM;
    dp->fs->wflag = 1;
    if (dp->dptr >= last) break;
    res = DirNext(dp, false);
    if (res == FR_NO_FILE) res = FR_INT_ERR;
  }
  return res;
}

/* ---- open files ---- */

/* The cluster at index ci of the file's chain, following or (for writing) extending it.
 * *clst is 0 when the volume is full. */
FRESULT FileCluster(FIL *fp, DWORD ci, bool writing, DWORD *clst)
{
  FATFS *fs = fp->obj.fs;
  DWORD c;
  DWORD idx;
  if (fp->clust != 0 && fp->cidx <= ci) {
    c = fp->clust;
    idx = fp->cidx;
  } else {
    c = fp->obj.sclust;
    idx = 0;
    if (c == 0) {
      if (!writing) return FR_INT_ERR;
      c = CreateChain(fs, 0);
      if (c == 0) {
        *clst = 0;
        return FR_OK;
      }
      if (c == BAD_CHAIN) return FR_INT_ERR;
      if (c == DISK_FAIL) return FR_DISK_ERR;
      fp->obj.sclust = c;
      fp->flag |= FA_MODIFIED;
    }
    if (!ValidCluster(fs, c)) return FR_INT_ERR;
  }
  while (idx < ci) {
    const DWORD n = writing ? CreateChain(fs, c) : GetFat(fs, c);
    if (n == 0 && writing) {
      *clst = 0;
      return FR_OK;
    }
    if (n == DISK_FAIL) return FR_DISK_ERR;
    if (!ValidCluster(fs, n)) return FR_INT_ERR;
    c = n;
    ++idx;
  }
  fp->clust = c;
  fp->cidx = idx;
  *clst = c;
  return FR_OK;
}

FRESULT FlushBuffer(FIL *fp)
{
  if ((fp->flag & FA_DIRTY) != 0) {
    if (disk_write(fp->obj.fs->drv, fp->buf, fp->sect, 1) != RES_OK) return FR_DISK_ERR;
    fp->flag &= (BYTE)~FA_DIRTY;
  }
  return FR_OK;
}

/* Brings the sector that holds the byte at fptr into buf. *full: no cluster left. */
FRESULT LoadFileSector(FIL *fp, bool writing, bool *full)
{
  FATFS *fs = fp->obj.fs;
  const DWORD bcs = (DWORD)fs->csize * SS;
  DWORD clst;
  FRESULT res = FileCluster(fp, fp->fptr / bcs, writing, &clst);
  if (res != FR_OK) return res;
  *full = (clst == 0);
  if (*full) return FR_OK;
  const DWORD sect = ClusterToSector(fs, clst) + (fp->fptr / SS) % fs->csize;
  if (sect == fp->sect) return FR_OK;
  res = FlushBuffer(fp);
  if (res != FR_OK) return res;
  fp->sect = 0;
  if (!writing || fp->fptr - fp->fptr % SS < fp->obj.objsize) {
    if (disk_read(fs->drv, fp->buf, sect, 1) != RES_OK) return FR_DISK_ERR;
  } else {
    memset(fp->buf, 0, SS);
  }
  fp->sect = sect;
  return FR_OK;
}

/* Records a failure in the file object; later operations report it. */
FRESULT Abort(FIL *fp, FRESULT res)
{
  fp->err = (BYTE)res;
  return res;
}

void FillFileInfo(const DirPos *dp, FILINFO *fno)
{
  const BYTE *e = Entry(dp);
  fno->fsize = dp->obj_size;
  fno->fattrib = dp->attr;
  fno->ftime = LdWord(e + DIR_WrtTime);
  fno->fdate = LdWord(e + DIR_WrtDate);
  SfnText(e, fno->altname, false);
  if (dp->has_lfn) {
    UINT i = 0;
    for (; i < _MAX_LFN && LfnBuf[i] != 0; ++i) fno->fname[i] = FromUnicode(LfnBuf[i]);
    fno->fname[i] = 0;
  } else {
    SfnText(e, fno->fname, true);
  }
}

/* Whether the directory that starts at clst holds nothing but "." and "..". */
FRESULT DirIsEmpty(FATFS *fs, DWORD clst)
{
  if (!ValidCluster(fs, clst)) return FR_INT_ERR;
  DirPos sub{};
  sub.fs = fs;
  sub.sclust = clst;
  FRESULT res = DirSeek(&sub, 0);
  while (res == FR_OK) {
    res = DirRead(&sub);
    if (res != FR_OK) break;
    const BYTE *e = Entry(&sub);
    const bool dots = e[0] == '.' && (e[1] == ' ' || e[1] == '.') && memcmp(e + 2, "         ", 9) == 0;
    if (!dots) return FR_DENIED;
    res = DirNext(&sub, false);
  }
  return res == FR_NO_FILE ? FR_OK : res;
}

}  // namespace

FRESULT f_mount(FATFS *fs, const TCHAR *path, BYTE opt)
{
  const TCHAR *p = (path != nullptr) ? path : "";
  FRESULT res = TakeDrive(&p);
  if (res != FR_OK) return res;
  if (Volume != nullptr) Volume->fs_type = 0;
  Volume = fs;
  if (fs == nullptr) return FR_OK;
  fs->fs_type = 0;
  fs->wflag = 0;
  fs->winsect = NO_SECT;
  if (opt == 0) return FR_OK;
  FATFS *rfs;
  p = "";
  return FindVolume(&p, &rfs, false);
}

FRESULT f_open(FIL *fp, const TCHAR *path, BYTE mode)
{
  if (fp == nullptr) return FR_INVALID_OBJECT;
  fp->obj.fs = nullptr;
  if (path == nullptr) return FR_INVALID_NAME;
  mode &= FA_READ | FA_WRITE | FA_CREATE_ALWAYS | FA_CREATE_NEW | FA_OPEN_ALWAYS | FA_OPEN_APPEND;
  FATFS *fs;
  const bool writing = (mode & (FA_WRITE | FA_CREATE_ALWAYS | FA_CREATE_NEW | FA_OPEN_ALWAYS)) != 0;
  FRESULT res = FindVolume(&path, &fs, writing);
  if (res != FR_OK) return res;
  DirPos dj{};
  dj.fs = fs;
  Name nm{};
  res = FollowPath(&dj, path, &nm);
  if ((mode & (FA_CREATE_ALWAYS | FA_OPEN_ALWAYS | FA_CREATE_NEW)) != 0) {
    bool created = false;
    if (res == FR_NO_FILE) {
      res = DirRegister(&dj, nm);
      created = true;
    } else if (res == FR_OK) {
      if ((dj.attr & (AM_RDO | AM_DIR)) != 0) {
        res = FR_DENIED;
      } else if ((mode & FA_CREATE_NEW) != 0) {
        res = FR_EXIST;
      }
    }
    if (res == FR_OK && !created && (mode & FA_CREATE_ALWAYS) != 0) {
      /* Truncate: the entry first, so that an interruption leaves lost clusters at worst. */
      res = MoveWindow(fs, dj.sect);
      if (res != FR_OK) return res;
      BYTE *e = Entry(&dj);
      const DWORD cl = LoadCluster(fs, e);
      StoreCluster(fs, e, 0);
      StDword(e + DIR_FileSize, 0);
      e[DIR_Attr] = AM_ARC;
      StDword(e + DIR_WrtTime, FIXED_FATTIME);
      fs->wflag = 1;
      dj.attr = AM_ARC;
      dj.obj_clust = 0;
      dj.obj_size = 0;
      if (cl != 0) {
        res = RemoveChain(fs, cl);
        if (res == FR_OK) res = SyncFs(fs);
      }
    }
  } else if (res == FR_OK) {
    if ((dj.attr & AM_DIR) != 0) {
      res = FR_NO_FILE;
    } else if ((mode & FA_WRITE) != 0 && (dj.attr & AM_RDO) != 0) {
      res = FR_DENIED;
    }
  }
  if (res != FR_OK) return res;

  fp->obj.fs = fs;
  fp->obj.id = fs->id;
  fp->obj.attr = dj.attr;
  fp->obj.stat = 0;
  fp->obj.sclust = dj.obj_clust;
  fp->obj.objsize = dj.obj_size;
  fp->flag = (BYTE)(mode & (FA_READ | FA_WRITE));
  /* A created or truncated file's entry is written back by f_close even without data. */
  if ((mode & (FA_CREATE_ALWAYS | FA_CREATE_NEW | FA_OPEN_ALWAYS)) != 0 && dj.obj_size == 0) fp->flag |= FA_MODIFIED;
  fp->err = 0;
  fp->fptr = 0;
  fp->clust = 0;
  fp->cidx = 0;
  fp->sect = 0;
  fp->dir_sect = dj.sect;
  fp->dir_ofs = (WORD)(dj.dptr % SS);
  if ((mode & FA_SEEKEND) != 0) fp->fptr = fp->obj.objsize;
  return FR_OK;
}

FRESULT f_read(FIL *fp, void *buff, UINT btr, UINT *br)
{
  UINT dummy;
  if (br == nullptr) br = &dummy;
  *br = 0;
  FRESULT res = ValidateFile(fp);
  if (res != FR_OK) return res;
  if (fp->err != 0) return (FRESULT)fp->err;
  if ((fp->flag & FA_READ) == 0) return FR_DENIED;
  const FSIZE_t remain = (fp->fptr < fp->obj.objsize) ? fp->obj.objsize - fp->fptr : 0;
  if (btr > remain) btr = remain;
  BYTE *out = static_cast<BYTE *>(buff);
  while (btr > 0) {
    bool full;
    res = LoadFileSector(fp, false, &full);
    if (res != FR_OK) return Abort(fp, res);
    const UINT ofs = fp->fptr % SS;
    UINT n = SS - ofs;
    if (n > btr) n = btr;
    memcpy(out, fp->buf + ofs, n);
    out += n;
    fp->fptr += n;
    *br += n;
    btr -= n;
  }
  return FR_OK;
}

FRESULT f_write(FIL *fp, const void *buff, UINT btw, UINT *bw)
{
  UINT dummy;
  if (bw == nullptr) bw = &dummy;
  *bw = 0;
  FRESULT res = ValidateFile(fp);
  if (res != FR_OK) return res;
  if (fp->err != 0) return (FRESULT)fp->err;
  if ((fp->flag & FA_WRITE) == 0) return FR_DENIED;
  if ((FSIZE_t)(fp->fptr + btw) < fp->fptr) btw = (UINT)(0xFFFFFFFF - fp->fptr);
  const BYTE *in = static_cast<const BYTE *>(buff);
  while (btw > 0) {
    bool full;
    res = LoadFileSector(fp, true, &full);
    if (res != FR_OK) return Abort(fp, res);
    if (full) break;
    const UINT ofs = fp->fptr % SS;
    UINT n = SS - ofs;
    if (n > btw) n = btw;
    memcpy(fp->buf + ofs, in, n);
    fp->flag |= FA_DIRTY | FA_MODIFIED;
    in += n;
    fp->fptr += n;
    *bw += n;
    btw -= n;
    if (fp->fptr > fp->obj.objsize) fp->obj.objsize = fp->fptr;
  }
  return FR_OK;
}

FRESULT f_sync(FIL *fp)
{
  FRESULT res = ValidateFile(fp);
  if (res != FR_OK) return res;
  if (fp->err != 0) return (FRESULT)fp->err;
  if ((fp->flag & FA_MODIFIED) == 0) return FR_OK;
  res = FlushBuffer(fp);
  if (res != FR_OK) return Abort(fp, res);
  FATFS *fs = fp->obj.fs;
  res = MoveWindow(fs, fp->dir_sect);
  if (res != FR_OK) return Abort(fp, res);
  BYTE *e = fs->win + fp->dir_ofs % SS;
  e[DIR_Attr] |= AM_ARC;
  StoreCluster(fs, e, fp->obj.sclust);
  StDword(e + DIR_FileSize, fp->obj.objsize);
  StDword(e + DIR_WrtTime, FIXED_FATTIME);
  StWord(e + DIR_LstAccDate, (WORD)(FIXED_FATTIME >> 16));
  fs->wflag = 1;
  res = SyncFs(fs);
  if (res != FR_OK) return Abort(fp, res);
  fp->flag &= (BYTE)~FA_MODIFIED;
  return FR_OK;
}

FRESULT f_close(FIL *fp)
{
  FRESULT res = ValidateFile(fp);
  if (res != FR_OK) return res;
  if ((fp->flag & FA_WRITE) != 0) res = f_sync(fp);
  fp->obj.fs = nullptr;
  return res;
}

/* Moves the read/write position; a position past the end stops at the end (a file grows
 * only through f_write). The sector is fetched by the next read or write. */
FRESULT f_lseek(FIL *fp, FSIZE_t ofs)
{
  FRESULT res = ValidateFile(fp);
  if (res != FR_OK) return res;
  if (fp->err != 0) return (FRESULT)fp->err;
  if (ofs > fp->obj.objsize) ofs = fp->obj.objsize;
  fp->fptr = ofs;
  return FR_OK;
}

FRESULT f_stat(const TCHAR *path, FILINFO *fno)
{
  if (path == nullptr) return FR_INVALID_NAME;
  FATFS *fs;
  FRESULT res = FindVolume(&path, &fs, false);
  if (res != FR_OK) return res;
  DirPos dj{};
  dj.fs = fs;
  Name nm{};
  res = FollowPath(&dj, path, &nm);
  if (res == FR_OK && fno != nullptr) FillFileInfo(&dj, fno);
  return res;
}

FRESULT f_unlink(const TCHAR *path)
{
  if (path == nullptr) return FR_INVALID_NAME;
  FATFS *fs;
  FRESULT res = FindVolume(&path, &fs, true);
  if (res != FR_OK) return res;
  DirPos dj{};
  dj.fs = fs;
  Name nm{};
  res = FollowPath(&dj, path, &nm);
  if (res != FR_OK) return res;
  /* A dot entry belongs to its directory: removing it would free a cluster still in use. */
  if (IsDotName(nm.p, nm.len)) return FR_INVALID_NAME;
  if ((dj.attr & AM_RDO) != 0) return FR_DENIED;
  const DWORD cl = dj.obj_clust;
  if ((dj.attr & AM_DIR) != 0) {
    const DWORD blk = dj.blk_ofs;
    const DWORD here = dj.dptr;
    res = DirIsEmpty(fs, cl);
    if (res != FR_OK) return res;
    res = DirSeek(&dj, here);
    if (res != FR_OK) return res;
    dj.blk_ofs = blk;
  }
  res = DirRemove(&dj);
  if (res == FR_OK && cl != 0) res = RemoveChain(fs, cl);
  if (res == FR_OK) res = SyncFs(fs);
  return res;
}

TCHAR *f_gets(TCHAR *buff, int len, FIL *fp)
{
  int n = 0;
  TCHAR *p = buff;
  while (n < len - 1) {
    BYTE c;
    UINT rc;
    if (f_read(fp, &c, 1, &rc) != FR_OK || rc != 1) break;
    if (_USE_STRFUNC == 2 && c == '\r') continue;
    *p++ = (TCHAR)c;
    ++n;
    if (c == '\n') break;
  }
  if (len > 0) *p = 0;
  return n > 0 ? buff : nullptr;
}

namespace {
/* Characters collected for one f_write. */
struct PutBuffer {
  FIL *fp;
  int  idx;    /* characters waiting, -1 after a failed write */
  int  nchr;   /* characters taken */
  BYTE buf[64];
};

void PutByte(PutBuffer *pb, TCHAR c)
{
  if (_USE_STRFUNC == 2 && c == '\n') PutByte(pb, '\r');
  if (pb->idx < 0) return;
  pb->buf[pb->idx++] = (BYTE)c;
  if (pb->idx >= (int)sizeof pb->buf) {
    UINT bw;
    const FRESULT res = f_write(pb->fp, pb->buf, (UINT)pb->idx, &bw);
    pb->idx = (res == FR_OK && bw == (UINT)pb->idx) ? 0 : -1;
  }
  if (pb->idx >= 0) ++pb->nchr;
}

int PutFlush(PutBuffer *pb)
{
  if (pb->idx < 0) return EOF;
  UINT bw;
  const FRESULT res = f_write(pb->fp, pb->buf, (UINT)pb->idx, &bw);
  return (res == FR_OK && bw == (UINT)pb->idx) ? pb->nchr : EOF;
}
}  // namespace

int f_putc(TCHAR c, FIL *fp)
{
  PutBuffer pb{fp, 0, 0, {}};
  PutByte(&pb, c);
  return PutFlush(&pb);
}

int f_puts(const TCHAR *str, FIL *fp)
{
  PutBuffer pb{fp, 0, 0, {}};
  while (*str != 0) PutByte(&pb, *str++);
  return PutFlush(&pb);
}
