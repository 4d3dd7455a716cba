#pragma once

// The EXIF summary that the JPEG decoder fills while it scans a file's marker
// sections. It lives inside ImageInfoBlock and travels with it by plain copy,
// so it holds values only (thumbnailData points into the decoder's own kept
// section and is valid only while that decoder lives).
struct ExifSummary {
    char exifVersion[5];
    char cameraMake[32];
    char cameraModel[40];
    char dateTimeOriginal[20];
    int frameHeight;
    int frameWidth;
    int orientation;
    int isColour;
    int codingProcess;
    int flashFired;
    float focalLength;
    float exposureTime;
    float fNumber;
    float subjectDistance;
    float sensorWidth;
    float exposureBias;
    int lightSource;
    int meteringMode;
    int exposureProgram;
    int isoSpeed;
    int compressedBitsPerPixel;
    float focalPlaneXResolution;
    float focalPlaneYResolution;
    float focalPlaneUnit;
    float xResolution;
    float yResolution;
    float resolutionUnit;
    float brightness;
    char comment[256];
    const unsigned char* thumbnailData;
    int thumbnailSize;
    unsigned char hasExif;
};
