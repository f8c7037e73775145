#version 120
// One light with an ambient, diffuse and specular term. Type 0 is a point light, 1 a
// directional light (light_direction is where its rays go), 2 a spot light of the cut-off angle.

uniform int lightCount;
uniform int light_type;
uniform vec3 light_position;
uniform float light_cutOffAngle;
uniform vec3 light_direction;
uniform float light_intensity;
uniform vec3 light_color;
uniform vec3 eyePosition;
uniform vec3 ka;
uniform vec3 ks;
uniform float shininess;

void adsModel(vec3 position, vec3 normal, out vec3 diffuse, out vec3 specular)
{
    diffuse = vec3(0.0);
    specular = vec3(0.0);
    if (lightCount < 1)
        return;
    vec3 toLight;
    if (light_type == 1) {
        toLight = normalize(-light_direction);
    } else {
        toLight = normalize(light_position - position);
        if (light_type == 2) {
            float angle = degrees(acos(clamp(dot(-toLight, normalize(light_direction)), -1.0, 1.0)));
            if (angle > light_cutOffAngle)
                return;
        }
    }
    float lambert = max(dot(toLight, normal), 0.0);
    diffuse = light_intensity * light_color * lambert;
    if (lambert > 0.0 && shininess > 0.0) {
        vec3 toEye = normalize(eyePosition - position);
        vec3 reflected = reflect(-toLight, normal);
        specular = light_intensity * light_color * ks * pow(max(dot(reflected, toEye), 0.0), shininess);
    }
}
