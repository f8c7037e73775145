#version 120
// The photo-textured mesh of the 3D effects: positions go through the camera, normals and
// positions into world space for the light.

attribute vec3 vertexPosition;
attribute vec2 vertexTexCoord;
attribute vec3 vertexNormal;

uniform mat4 mvp_matrix;
uniform mat4 modelMatrix;
uniform mat3 modelNormalMatrix;
uniform vec2 texCoordScale;
uniform vec2 texOffset;

varying vec3 worldPosition;
varying vec3 worldNormal;
varying vec2 texCoord;

void main()
{
    texCoord = vertexTexCoord * texCoordScale + texOffset;
    worldNormal = normalize(modelNormalMatrix * vertexNormal);
    worldPosition = vec3(modelMatrix * vec4(vertexPosition, 1.0));
    gl_Position = mvp_matrix * vec4(vertexPosition, 1.0);
}
