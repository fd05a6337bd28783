#pragma once
// Single-line texts, multiline texts, attributes, attribute definitions, block
// references, multiple inserts, the block table and block-table records with
// their entity iterator.
//
// Alignment modes are the host's: horizontal 0 left, 1 centre, 2 right,
// 3 aligned, 4 middle, 5 fit; vertical 0 base line, 1 bottom, 2 middle, 3 top.
// Iterators are void* handles freed with BlockTableRecordIteratorDelete.
#include "DunvaleApi.h"

#define DUNVALE_T DUNVALE_EXTERN_C DUNVALE_API

// Texts ------------------------------------------------------------------------
DUNVALE_T DbObjectHandle TextCreate1(void);
DUNVALE_T DbObjectHandle TextCreate2(const double position[3], const wchar_t* text,
                                     ObjectIdHandle textStyle, double height, double rotation);
// Recomputes the position from the alignment point; true on success.
DUNVALE_T bool TextAdjustAlignment(DbObjectHandle text, DataBaseHandle database);
DUNVALE_T bool TextSetPosition(DbObjectHandle text, const double point[3]);
DUNVALE_T bool TextSetAlignmentPoint(DbObjectHandle text, const double point[3]);
DUNVALE_T void TextPosition(DbObjectHandle text, double out[3]);
DUNVALE_T void TextAlignmentPoint(DbObjectHandle text, double out[3]);
DUNVALE_T bool TextSetHeight(DbObjectHandle text, double height);
DUNVALE_T bool TextSetRotation(DbObjectHandle text, double rotation);
DUNVALE_T bool TextSetWidthFactor(DbObjectHandle text, double factor);
DUNVALE_T double TextHeight(DbObjectHandle text);
DUNVALE_T double TextRotation(DbObjectHandle text);
DUNVALE_T double TextWidthFactor(DbObjectHandle text);
DUNVALE_T bool TextSetHorizontalMode(DbObjectHandle text, int mode);
DUNVALE_T bool TextSetVerticalMode(DbObjectHandle text, int mode);
DUNVALE_T int TextHorizontalMode(DbObjectHandle text);
DUNVALE_T int TextVerticalMode(DbObjectHandle text);
DUNVALE_T bool TextIsDefaultAlignment(DbObjectHandle text);
DUNVALE_T bool TextSetString(DbObjectHandle text, const wchar_t* string);
DUNVALE_T int TextString(DbObjectHandle text, wchar_t* buffer, int bufferLength);
DUNVALE_T ObjectIdHandle TextTextStyle(DbObjectHandle text);
DUNVALE_T bool TextSetStyle(DbObjectHandle text, ObjectIdHandle textStyle);
// Looks the style up in the database's text-style table; false when the table
// cannot be opened or the style is missing.
DUNVALE_T bool TextSetStyleByName(DbObjectHandle text, DataBaseHandle database,
                                  const wchar_t* styleName);
// The host has no spelling checker: NotApplicable (host status 16).
DUNVALE_T int TextCorrectSpelling(DbObjectHandle text);
DUNVALE_T bool TextMirrorInX(DbObjectHandle text, bool mirrored);
DUNVALE_T bool TextMirrorInY(DbObjectHandle text, bool mirrored);
DUNVALE_T bool TextIsMirroredInX(DbObjectHandle text);
DUNVALE_T bool TextIsMirroredInY(DbObjectHandle text);
DUNVALE_T bool TextSetNormal(DbObjectHandle text, const double normal[3]);
DUNVALE_T void TextNormal(DbObjectHandle text, double out[3]);
DUNVALE_T bool TextSetOblique(DbObjectHandle text, double angle);
DUNVALE_T double TextOblique(DbObjectHandle text);
DUNVALE_T bool TextSetThickness(DbObjectHandle text, double thickness);
DUNVALE_T double TextThickness(DbObjectHandle text);

// Multiline texts --------------------------------------------------------------
DUNVALE_T DbObjectHandle MtextCreate(void);
DUNVALE_T void MtextLocation(DbObjectHandle mtext, double out[3]);
DUNVALE_T bool MtextSetLocation(DbObjectHandle mtext, const double point[3]);
DUNVALE_T ObjectIdHandle MtextTextStyle(DbObjectHandle mtext);
DUNVALE_T bool MtextSetTextStyle(DbObjectHandle mtext, ObjectIdHandle textStyle);
DUNVALE_T void MtextNormal(DbObjectHandle mtext, double out[3]);
DUNVALE_T bool MtextSetNormal(DbObjectHandle mtext, const double normal[3]);
DUNVALE_T void MtextDirection(DbObjectHandle mtext, double out[3]);
DUNVALE_T bool MtextSetDirection(DbObjectHandle mtext, const double direction[3]);
DUNVALE_T double MtextRotation(DbObjectHandle mtext);
DUNVALE_T bool MtextSetRotation(DbObjectHandle mtext, double angle);
DUNVALE_T double MtextWidth(DbObjectHandle mtext);
DUNVALE_T bool MtextSetWidth(DbObjectHandle mtext, double width);
DUNVALE_T double MtextTextHeight(DbObjectHandle mtext);
DUNVALE_T bool MtextSetTextHeight(DbObjectHandle mtext, double height);
DUNVALE_T int MtextAttachment(DbObjectHandle mtext);
DUNVALE_T bool MtextSetAttachment(DbObjectHandle mtext, int attachment);
DUNVALE_T bool MtextSetAttachmentMovingLocation(DbObjectHandle mtext, int attachment);
DUNVALE_T int MtextFlowDirection(DbObjectHandle mtext);
DUNVALE_T bool MtextSetFlowDirection(DbObjectHandle mtext, int direction);
DUNVALE_T int MtextContents(DbObjectHandle mtext, wchar_t* buffer, int bufferLength);
// Both set the plain contents; host status, 0 = ok.
DUNVALE_T int MtextSetContents(DbObjectHandle mtext, const wchar_t* contents);
DUNVALE_T int MtextSetContentsRTF(DbObjectHandle mtext, const wchar_t* contents);
DUNVALE_T double MtextActualHeight(DbObjectHandle mtext);
DUNVALE_T double MtextActualWidth(DbObjectHandle mtext);
// The host has no spelling checker: NotApplicable (host status 16).
DUNVALE_T int MtextCorrectSpelling(DbObjectHandle mtext);
DUNVALE_T bool MtextSetLineSpacingStyle(DbObjectHandle mtext, int style);
DUNVALE_T int MtextLineSpacingStyle(DbObjectHandle mtext);
DUNVALE_T bool MtextSetLineSpacingFactor(DbObjectHandle mtext, double factor);
DUNVALE_T double MtextLineSpacingFactor(DbObjectHandle mtext);
// Writes the entity coordinate system into the caller's matrix.
DUNVALE_T void MtextGetEcs(DbObjectHandle mtext, MatrixHandle out);
// The height of the text's frame (the host keeps no frame height of its own:
// the actual height); the setter is refused (false).
DUNVALE_T double MtextHeight(DbObjectHandle mtext);
DUNVALE_T bool MtextSetHeight(DbObjectHandle mtext, double height);
// The four corners of the text's box (12 doubles): the caller's array must
// hold 4 points; count gets 4.
DUNVALE_T void MtextGetBoundingPoints(DbObjectHandle mtext, double* points, int* count);

// Attributes ---------------------------------------------------------------------
DUNVALE_T DbObjectHandle AcDbAttributeCreate1(void);
DUNVALE_T DbObjectHandle AcDbAttributeCreate2(const double position[3], const wchar_t* text,
                                              const wchar_t* tag, ObjectIdHandle textStyle);
DUNVALE_T int AcDbAttributeTag(DbObjectHandle attribute, wchar_t* buffer, int bufferLength);
DUNVALE_T bool AcDbAttributeSetTag(DbObjectHandle attribute, const wchar_t* tag);
DUNVALE_T bool AcDbAttributeIsInvisible(DbObjectHandle attribute);
DUNVALE_T bool AcDbAttributeSetInvisible(DbObjectHandle attribute, bool invisible);
DUNVALE_T bool AcDbAttributeIsConstant(DbObjectHandle attribute);
DUNVALE_T bool AcDbAttributeIsVerifiable(DbObjectHandle attribute);
DUNVALE_T bool AcDbAttributeIsPreset(DbObjectHandle attribute);
DUNVALE_T int AcDbAttributeFieldLength(DbObjectHandle attribute);
DUNVALE_T bool AcDbAttributeSetFieldLength(DbObjectHandle attribute, int length);
DUNVALE_T bool AcDbAttributeSetAttributeFromBlock1(DbObjectHandle attribute,
                                                   MatrixHandle blockTransform);
DUNVALE_T bool AcDbAttributeSetAttributeFromBlock2(DbObjectHandle attribute,
                                                   DbObjectHandle definition,
                                                   MatrixHandle blockTransform);

DUNVALE_T DbObjectHandle AttributeDefinitionCreate1(void);
DUNVALE_T DbObjectHandle AttributeDefinitionCreate2(const double position[3], const wchar_t* text,
                                                    const wchar_t* tag, const wchar_t* prompt,
                                                    ObjectIdHandle textStyle);
DUNVALE_T int AttributeDefinitionPrompt(DbObjectHandle definition, wchar_t* buffer,
                                        int bufferLength);
DUNVALE_T bool AttributeDefinitionSetPrompt(DbObjectHandle definition, const wchar_t* prompt);
DUNVALE_T int AttributeDefinitionTag(DbObjectHandle definition, wchar_t* buffer,
                                     int bufferLength);
DUNVALE_T bool AttributeDefinitionSetTag(DbObjectHandle definition, const wchar_t* tag);
DUNVALE_T bool AttributeDefinitionIsInvisible(DbObjectHandle definition);
DUNVALE_T bool AttributeDefinitionSetInvisible(DbObjectHandle definition, bool on);
DUNVALE_T bool AttributeDefinitionIsConstant(DbObjectHandle definition);
DUNVALE_T bool AttributeDefinitionSetConstant(DbObjectHandle definition, bool on);
DUNVALE_T bool AttributeDefinitionIsVerifiable(DbObjectHandle definition);
DUNVALE_T bool AttributeDefinitionSetVerifiable(DbObjectHandle definition, bool on);
DUNVALE_T bool AttributeDefinitionIsPreset(DbObjectHandle definition);
DUNVALE_T bool AttributeDefinitionSetPreset(DbObjectHandle definition, bool on);
DUNVALE_T int AttributeDefinitionFieldLength(DbObjectHandle definition);
DUNVALE_T bool AttributeDefinitionSetFieldLength(DbObjectHandle definition, int length);
DUNVALE_T bool AttributeDefinitionAdjustAlignment(DbObjectHandle definition,
                                                  DataBaseHandle database);

// Block table and records -----------------------------------------------------------
DUNVALE_T bool BlockTable(DataBaseHandle database, void** table, bool forWrite);
DUNVALE_T bool BlockTableRecordAt(DbObjectHandle table, const wchar_t* name, void** record,
                                  bool forWrite);
// Appends a new entity (left open for write for the caller to close).
DUNVALE_T bool BlockTableRecordAppend1(DbObjectHandle record, DbObjectHandle entity);
// The same handing out a new id cell; nothing written on failure.
DUNVALE_T bool BlockTableRecordAppend2(DbObjectHandle record, DbObjectHandle entity,
                                       ObjectIdHandle* id);
// Entity iterator from the first entity, erased entities skipped.
DUNVALE_T void* BlockTableRecordIteratorNew(DbObjectHandle record);
DUNVALE_T void BlockTableRecordIteratorStart(void* iterator);
DUNVALE_T void BlockTableRecordIteratorStep(void* iterator);
DUNVALE_T bool BlockTableRecordIteratorDone(void* iterator);
// Opens the current entity (the caller closes it); null at the end.
DUNVALE_T DbObjectHandle BlockTableRecordIteratorEntity(void* iterator, bool forWrite);
DUNVALE_T void BlockTableRecordIteratorDelete(void* iterator);

// Block references -------------------------------------------------------------------
DUNVALE_T DbObjectHandle BlockReferenceCreate1(void);
DUNVALE_T DbObjectHandle BlockReferenceCreate2(const double position[3], ObjectIdHandle block);
DUNVALE_T void BlockReferencePosition(DbObjectHandle reference, double out[3]);
DUNVALE_T bool BlockReferenceSetPosition(DbObjectHandle reference, const double point[3]);
DUNVALE_T ObjectIdHandle BlockReferenceBlockTableRecord(DbObjectHandle reference);
DUNVALE_T bool BlockReferenceSetBlockTableRecord(DbObjectHandle reference, ObjectIdHandle block);
DUNVALE_T bool BlockReferenceSetScaleFactors(DbObjectHandle reference, double x, double y,
                                             double z);
DUNVALE_T double BlockReferenceRotation(DbObjectHandle reference);
DUNVALE_T bool BlockReferenceSetRotation(DbObjectHandle reference, double angle);
DUNVALE_T void BlockReferenceNormal(DbObjectHandle reference, double out[3]);
DUNVALE_T bool BlockReferenceSetNormal(DbObjectHandle reference, const double normal[3]);
// A block reference lies in the plane of its normal: always true.
DUNVALE_T bool BlockReferenceIsPlanar(DbObjectHandle reference);
// Writes the planarity (1 planar) of the reference's plane; the plane is not
// handed out. True on success.
DUNVALE_T bool BlockReferenceGetPlane(DbObjectHandle reference, const double point[3],
                                      const double normal[3], int* planarity);
// A new matrix (FreeMatrix) with the block transform.
DUNVALE_T MatrixHandle BlockReferenceBlockTransform(DbObjectHandle reference);
DUNVALE_T bool BlockReferenceSetBlockTransform(DbObjectHandle reference, MatrixHandle transform);
// Takes a new attribute (once the reference is in a database, the attribute is
// added to it and left open for write for the caller to close).
DUNVALE_T bool BlockReferenceAppendAttribute1(DbObjectHandle reference, DbObjectHandle attribute);
// The same, writing the attribute's id into the caller's id cell (not into
// nullObjectId).
DUNVALE_T bool BlockReferenceAppendAttribute2(DbObjectHandle reference, ObjectIdHandle id,
                                              DbObjectHandle attribute);
// Opens one of the reference's attributes; true and *attribute written on success.
DUNVALE_T bool BlockReferenceOpenAttribute(DbObjectHandle reference, void** attribute,
                                           ObjectIdHandle id, bool forWrite, bool openErased);
// The host explodes block references as block references: always true.
DUNVALE_T bool BlockReferenceTreatAsAcDbBlockRefForExplode(DbObjectHandle reference);

// Multiple inserts ---------------------------------------------------------------------
DUNVALE_T DbObjectHandle MInsertBlockCreate1(void);
DUNVALE_T DbObjectHandle MInsertBlockCreate2(const double position[3], ObjectIdHandle block,
                                             int columns, int rows, double columnSpacing,
                                             double rowSpacing);
DUNVALE_T int MInsertBlockColumns(DbObjectHandle insert);
DUNVALE_T bool MInsertBlockSetColumns(DbObjectHandle insert, int columns);
DUNVALE_T int MInsertBlockRows(DbObjectHandle insert);
DUNVALE_T bool MInsertBlockSetRows(DbObjectHandle insert, int rows);
DUNVALE_T double MInsertBlockColumnSpacing(DbObjectHandle insert);
DUNVALE_T bool MInsertBlockSetColumnSpacing(DbObjectHandle insert, double spacing);
DUNVALE_T double MInsertBlockRowSpacing(DbObjectHandle insert);
DUNVALE_T bool MInsertBlockSetRowSpacing(DbObjectHandle insert, double spacing);

#undef DUNVALE_T
