#pragma once
// Export macro and handle types of the host bridge Dunvale.so.
//
// Everything the bridge offers is a flat extern "C" function (or data word)
// with plain argument types. Wide strings are zero-terminated wchar_t texts
// (32-bit here); string-out buffers count wchar_t units. Whatever the bridge
// allocates is freed only through the bridge's own free functions.

#define DUNVALE_API __attribute__((visibility("default")))

#ifdef __cplusplus
#define DUNVALE_EXTERN_C extern "C"
#else
#define DUNVALE_EXTERN_C
#endif

// A host database object or entity (opened, or new in no database).
typedef void* DbObjectHandle;
// One heap cell holding one host object id; freed with FreeObjectId.
typedef void* ObjectIdHandle;
// One heap 4 x 4 matrix of doubles (row-major); freed with FreeMatrix.
typedef void* MatrixHandle;
// A host drawing database.
typedef void* DataBaseHandle;
// A run-time class descriptor of the host (compare for equality, pass to IsKindOf).
typedef const void* ClassDescriptor;
// The host's typed-value list node (system variables, coordinate systems,
// selection filters), passed through unchanged.
typedef void* ResultBufferHandle;
// The host's document manager and documents.
typedef void* DocManagerHandle;
typedef void* DocumentHandle;

// A command callback: no arguments, no result.
typedef void (*CommandFunction)(void);
// Drag callback: fills the matrix that carries the selection to the cursor
// point; returns the editor result code 5100 to go on.
typedef int (*DragTransformFunction)(const double point[3], double matrix[4][4]);

// Editor result codes passed through by the prompt, selection and drag functions.
enum DunvaleResultCode {
  DUNVALE_RTNORM = 5100,
  DUNVALE_RTNONE = 5000,
  DUNVALE_RTERROR = -5001,
  DUNVALE_RTCAN = -5002,
  DUNVALE_RTKWORD = -5005
};

// The record written by qbGetCurrentViewInfo: 18 doubles in this order.
struct ViewInfo {
  double center[3];      // view centre, world coordinates
  double target[3];      // view target, world coordinates
  double direction[3];   // unit view direction, world
  double up[3];          // up axis: direction x horizontal axis
  double horizontal[3];  // unit horizontal axis
  double width;          // view width in drawing units
  double size;           // VIEWSIZE in drawing units
  double twist;          // view twist angle in radians
};

// Characters a reply buffer of qbGetString, qbGetKword and qbGetInput must
// hold: the longest reply (132) and the terminator.
#define DUNVALE_REPLY_CHARS 133
